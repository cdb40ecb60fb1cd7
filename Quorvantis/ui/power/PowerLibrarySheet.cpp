#include "Quorvantis/ui/power/PowerLibrarySheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/PowerLibrarySheetRules.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {
namespace {

namespace L = PowerLibrarySheetRules;

QLabel* librarySheetLabel(const std::string& text, const char* style = "") {
    auto* label = new QLabel(q(text));
    label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

QWidget* librarySheetPlaceholder(const QString& symbol, const QString& title, const QString& description = {}) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    for (const auto& [text, style] : {std::pair{symbol, "font-size: 28px; color: gray;"},
                                      std::pair{title, "font-size: 16px; font-weight: 600;"},
                                      std::pair{description, "color: gray;"}}) {
        if (text.isEmpty()) continue;
        auto* label = new QLabel(text);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QString::fromLatin1(style));
        layout->addWidget(label);
    }
    layout->addStretch();
    return page;
}

// Two lines one point apart, as a table cell.
QWidget* librarySheetTwoLines(QWidget* first, QWidget* second) {
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(6, 2, 6, 2);
    column->setSpacing(1);
    column->addWidget(first);
    column->addWidget(second);
    return cell;
}

}  // namespace

PowerLibrarySheet::PowerLibrarySheet(PatchStore& patch, const PowerLibrary& library, QWidget* parent)
    : QDialog(parent), patch_(patch), library_(library),
      onlyMissingBox_(new QCheckBox(QStringLiteral("Nur Typen ohne Leistung zeigen"))), mainArea_(new QVBoxLayout),
      doneLabel_(new QLabel), apply_(new QPushButton) {
    setWindowTitle(QStringLiteral("Leistung aus Bibliothek"));
    setMinimumSize(860, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->addWidget(librarySheetLabel("Leistung aus Bibliothek", "font-size: 17px; font-weight: 600;"));
    header->addStretch();
    header->addWidget(librarySheetLabel(L::headerStats(library_), "font-size: 11px; color: gray;"));
    column->addLayout(header);
    auto* explanation = librarySheetLabel(
        "Maximale Leistungsaufnahme laut Hersteller-Datenblatt (230 V). \u00DCbernommen wird nur f\u00FCr Lampen ohne "
        "eigenen Wert \u2013 eigene Werte und Werte aus GDTF-Dateien haben Vorrang. Vorschl\u00E4ge bitte je Typ "
        "pr\u00FCfen.",
        "color: gray;");
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    onlyMissingBox_->setChecked(onlyMissing_);
    connect(onlyMissingBox_, &QCheckBox::toggled, this, [this](bool on) { setOnlyMissing(on); });
    column->addWidget(onlyMissingBox_);
    column->addLayout(mainArea_, 1);

    auto* footer = new QHBoxLayout;
    doneLabel_->setStyleSheet(QStringLiteral("color: #34c759;"));
    footer->addWidget(doneLabel_);
    footer->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    apply_->setDefault(true);
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    footer->addWidget(apply_);
    column->addLayout(footer);

    // The sheet is made fresh each time it opens: this is its showing.
    groups_ = L::groupsOf(library_, patch_);
    chosen_ = L::preticked(groups_);
    fillMainArea();
    showFooter();
}

void PowerLibrarySheet::setOnlyMissing(bool on) {
    onlyMissing_ = on;
    if (onlyMissingBox_->isChecked() != on) onlyMissingBox_->setChecked(on);
    fillMainArea();
}

void PowerLibrarySheet::setChosen(const std::string& key, bool on) {
    if (on) chosen_.insert(key);
    else chosen_.erase(key);
    showFooter();
}

void PowerLibrarySheet::apply() {
    if (chosen_.empty()) return;
    done_ = L::apply(patch_, groups_, chosen_);
    groups_ = L::groupsOf(library_, patch_);
    chosen_.clear();
    fillMainArea();
    showFooter();
}

void PowerLibrarySheet::showFooter() {
    doneLabel_->setVisible(done_.has_value());
    if (done_) doneLabel_->setText(QStringLiteral("\u2714 ") + q(L::doneText(*done_)));
    apply_->setText(q(L::applyButtonText(chosen_.size())));
    apply_->setEnabled(!chosen_.empty());
}

void PowerLibrarySheet::fillMainArea() {
    if (mainWidget_) {
        mainArea_->removeWidget(mainWidget_);
        mainWidget_->hide();
        mainWidget_->deleteLater();
    }
    table_ = nullptr;
    const auto rows = L::shown(groups_, onlyMissing_);
    if (library_.entries().empty()) {
        mainWidget_ = librarySheetPlaceholder(
            QStringLiteral("\U0001F4DA"), QStringLiteral("Bibliothek fehlt"),
            QStringLiteral("Die Datei ") + q(PowerLibrary::fileName) + QStringLiteral(" wurde nicht gefunden."));
    } else if (rows.empty()) {
        mainWidget_ = librarySheetPlaceholder(QStringLiteral("\u2714"), QStringLiteral("Alle Typen haben eine Leistung"));
    } else {
        table_ = new QTableWidget(static_cast<int>(rows.size()), 5);
        table_->setHorizontalHeaderLabels({QString(), QStringLiteral("Typ im Patch"), QStringLiteral("Eigener Wert"),
                                           QStringLiteral("Vorschlag aus der Bibliothek"), QStringLiteral("Quelle")});
        table_->verticalHeader()->hide();
        table_->setSelectionMode(QAbstractItemView::NoSelection);
        table_->setMinimumHeight(320);
        auto* head = table_->horizontalHeader();
        head->setSectionResizeMode(0, QHeaderView::Fixed);
        head->setSectionResizeMode(1, QHeaderView::Stretch);
        head->setSectionResizeMode(2, QHeaderView::Fixed);
        head->setSectionResizeMode(3, QHeaderView::Stretch);
        head->setSectionResizeMode(4, QHeaderView::Fixed);
        table_->setColumnWidth(0, 24);
        table_->setColumnWidth(2, 80);
        table_->setColumnWidth(4, 80);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const auto& g = *rows[static_cast<std::size_t>(r)];
            auto* tick = new QCheckBox;
            tick->setObjectName(q("tick:" + g.key));
            tick->setChecked(chosen_.count(g.key) > 0);
            tick->setEnabled(L::canTick(g));
            connect(tick, &QCheckBox::toggled, this, [this, key = g.key](bool on) { setChosen(key, on); });
            auto* tickCell = new QWidget;
            auto* tickLayout = new QHBoxLayout(tickCell);
            tickLayout->setContentsMargins(4, 0, 0, 0);
            tickLayout->addWidget(tick);
            table_->setCellWidget(r, 0, tickCell);
            table_->setCellWidget(r, 1, librarySheetTwoLines(librarySheetLabel(L::typeTitle(g)),
                                                             librarySheetLabel(L::typeCounts(g),
                                                                               "font-size: 11px; color: gray;")));
            auto* own = librarySheetLabel(L::ownText(g), g.own ? "" : "color: gray;");
            own->setContentsMargins(6, 0, 6, 0);
            table_->setCellWidget(r, 2, own);
            table_->setCellWidget(r, 3, proposalCell(g));
            auto* source = new QLabel;
            if (const auto link = L::sourceLink(g)) {
                source->setText(QStringLiteral("<a href=\"%1\">Datenblatt</a>").arg(q(*link).toHtmlEscaped()));
                source->setTextFormat(Qt::RichText);
                source->setOpenExternalLinks(true);
                source->setStyleSheet(QStringLiteral("font-size: 11px;"));
                source->setContentsMargins(6, 0, 6, 0);
            }
            table_->setCellWidget(r, 4, source);
            table_->setRowHeight(r, 44);
        }
        mainWidget_ = table_;
    }
    mainArea_->addWidget(mainWidget_);
}

QWidget* PowerLibrarySheet::proposalCell(const PowerLibrary::TypeGroup& group) {
    if (!group.suggestion) {
        auto* none = librarySheetLabel("kein Eintrag gefunden", "color: gray;");
        none->setContentsMargins(6, 0, 6, 0);
        return none;
    }
    const auto& entry = group.suggestion->entry;
    auto* firstLine = new QWidget;
    auto* line = new QHBoxLayout(firstLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(librarySheetLabel(entry.title()));
    line->addWidget(librarySheetLabel(L::wattsText(entry.maxW), "font-weight: 600;"));
    line->addStretch();
    auto* detail = librarySheetLabel(
        L::detail(entry), L::detailWarns(entry) ? "font-size: 11px; color: #ff9500;" : "font-size: 11px; color: gray;");
    detail->setObjectName(QStringLiteral("detail"));
    auto* cell = librarySheetTwoLines(firstLine, detail);
    cell->setToolTip(q(L::help(*group.suggestion)));
    return cell;
}

}  // namespace qv
