#include "Quorvantis/ui/problems/ProblemsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/problems/ProblemCollector.h"
#include "Quorvantis/problems/ProblemListRules.h"
#include "Quorvantis/ui/problems/ProblemRow.h"
#include "Quorvantis/ui/problems/UnifiedAckSheet.h"
#include "Quorvantis/ui/shell/BuiltPages.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

namespace {

QFrame* problemsDivider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// What a row shows; a change of any of it rebuilds the list.
bool sameRows(const std::vector<UnifiedProblem>& a, const std::vector<UnifiedProblem>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].acknowledged != b[i].acknowledged || a[i].text != b[i].text ||
            a[i].ackNote != b[i].ackNote || a[i].severity != b[i].severity || a[i].since != b[i].since ||
            a[i].source != b[i].source)
            return false;
    return true;
}

}  // namespace

ProblemsPage::ProblemsPage(DeviceStore& store, const NetworkMonitor* net, GoToPage go, QWidget* parent)
    : QWidget(parent), store_(store), net_(net), go_(std::move(go)), picker_(new QButtonGroup(this)),
      showAckedBox_(new QCheckBox(QStringLiteral("bestätigte zeigen"))),
      batch_(new QPushButton(QStringLiteral("Alle bestätigen …"))), body_(new QStackedWidget), list_(new QListWidget),
      footer_(new QWidget), open_(new QPushButton(QStringLiteral("Öffnen"))) {
    setWindowTitle(QStringLiteral("Probleme"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    const auto& options = ProblemListRules::filterOptions();
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        auto* button = new QPushButton(q(options[static_cast<std::size_t>(i)]));
        button->setCheckable(true);
        button->setChecked(i == 0);
        picker_->addButton(button, i);
        segments->addWidget(button);
    }
    picker_->setExclusive(true);
    header->addLayout(segments);
    showAckedBox_->setChecked(true);
    header->addWidget(showAckedBox_);
    header->addStretch();
    header->addWidget(batch_);
    layout->addLayout(header);
    layout->addWidget(problemsDivider());

    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    auto* seal = new QLabel(QStringLiteral("\u2713"));
    seal->setAlignment(Qt::AlignCenter);
    seal->setStyleSheet(QStringLiteral("font-size: 36px; color: #8a8a8a;"));
    auto* emptyTitle = new QLabel(QStringLiteral("Keine offenen Probleme"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    auto* emptyText = new QLabel(QStringLiteral("Strom, Licht, Netzwerk und Dienste sind unauffällig."));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    emptyLayout->addStretch();
    emptyLayout->addWidget(seal);
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    body_->addWidget(list_);
    body_->addWidget(empty);
    layout->addWidget(body_, 1);

    auto* footerLayout = new QVBoxLayout(footer_);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(0);
    footerLayout->addWidget(problemsDivider());
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(10, 10, 10, 10);
    // The history per device lives in the network area; while that is not built the hint stops short of it.
    auto* hint = new QLabel(pageIsBuilt(ModernPage::Case::network)
                                ? QStringLiteral("Doppelklick öffnet den Bereich · Verlauf und Wartung je Gerät: "
                                                 "Netzwerk → Probleme")
                                : QStringLiteral("Doppelklick öffnet den Bereich"));
    hint->setStyleSheet(QStringLiteral("color: #8a8a8a; font-size: 11px;"));
    footerRow->addWidget(hint);
    footerRow->addStretch();
    footerRow->addWidget(open_);
    footerLayout->addLayout(footerRow);
    layout->addWidget(footer_);

    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picker_, &QButtonGroup::idClicked, this,
            [this](int id) { setArea(ProblemListRules::filterOptions().at(static_cast<std::size_t>(id))); });
    connect(showAckedBox_, &QCheckBox::toggled, this, [this](bool on) { setShowAcked(on); });
    connect(batch_, &QPushButton::clicked, this, [this] { acknowledge(candidates_); });
    connect(open_, &QPushButton::clicked, this, [this] {
        if (const auto target = openTarget()) go_(*target);
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { showOpenButton(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { openEntry(list_->row(item)); });
    connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) { showMenu(at); });
    refresh();
}

void ProblemsPage::setArea(const std::string& option) {
    area_ = option;
    const auto& options = ProblemListRules::filterOptions();
    for (int i = 0; i < static_cast<int>(options.size()); ++i)
        if (options[static_cast<std::size_t>(i)] == option) picker_->button(i)->setChecked(true);
    shown_.clear();
    refresh();
}

void ProblemsPage::setShowAcked(bool on) {
    showAcked_ = on;
    const QSignalBlocker block(showAckedBox_);
    showAckedBox_->setChecked(on);
    shown_.clear();
    refresh();
}

QString ProblemsPage::pickerText(int index) const { return picker_->button(index)->text(); }

void ProblemsPage::refresh() {
    // One list per redraw serves the labels, the rows and the batch.
    const auto all = ProblemCollector::all(store_.allMonitors(), net_);
    const auto& options = ProblemListRules::filterOptions();
    for (int i = 0; i < static_cast<int>(options.size()); ++i)
        picker_->button(i)->setText(q(ProblemListRules::pickerLabel(all, options[static_cast<std::size_t>(i)])));
    candidates_ = ProblemListRules::batchCandidates(all, area_);
    batch_->setVisible(ProblemListRules::offersBatch(candidates_));
    footer_->setVisible(area_ != "Strom");

    auto visible = ProblemListRules::visible(all, area_, showAcked_);
    if (!sameRows(visible, shown_) || list_->count() != static_cast<int>(visible.size())) {
        shown_ = std::move(visible);
        list_->clear();
        for (const auto& problem : shown_) {
            auto* item = new QListWidgetItem(list_);
            auto* row = new ProblemRow(problem, [this](const UnifiedProblem& p) { acknowledge({p}); });
            item->setSizeHint(row->sizeHint());
            list_->setItemWidget(item, row);
        }
    }
    body_->setCurrentIndex(shown_.empty() ? 1 : 0);
    showOpenButton();
}

std::optional<ModernPage> ProblemsPage::openTarget() const {
    std::optional<std::size_t> selected;
    if (list_->currentRow() >= 0) selected = static_cast<std::size_t>(list_->currentRow());
    auto target = ProblemListRules::openTarget(shown_, selected);
    if (target && !pageIsBuilt(*target)) return std::nullopt;
    return target;
}

void ProblemsPage::showOpenButton() { open_->setVisible(openTarget().has_value()); }

void ProblemsPage::openEntry(int row) {
    if (row < 0 || row >= static_cast<int>(shown_.size())) return;
    const auto& page = shown_[static_cast<std::size_t>(row)].page;
    if (pageIsBuilt(page)) go_(page);
}

void ProblemsPage::showMenu(const QPoint& at) {
    const int row = list_->row(list_->itemAt(at));
    if (row < 0 || row >= static_cast<int>(shown_.size())) return;
    const auto problem = shown_[static_cast<std::size_t>(row)];
    QMenu menu;
    if (pageIsBuilt(problem.page))
        menu.addAction(QStringLiteral("Zum Bereich"), this, [this, problem] { go_(problem.page); });
    if (ProblemListRules::canAcknowledge(problem))
        menu.addAction(QStringLiteral("Bestätigen …"), this, [this, problem] { acknowledge({problem}); });
    if (menu.isEmpty()) return;
    menu.exec(list_->viewport()->mapToGlobal(at));
}

void ProblemsPage::acknowledge(std::vector<UnifiedProblem> batch) {
    if (batch.empty()) return;
    const auto sheet = AckBatch::of(std::move(batch));
    UnifiedAckSheet dialog(sheet.problems, store_, this);
    if (presentSheet) {
        presentSheet(&dialog);
    } else {
        dialog.exec();
    }
    shown_.clear();
    refresh();
}

}  // namespace qv
