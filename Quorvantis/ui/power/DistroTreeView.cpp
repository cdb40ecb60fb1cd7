#include "Quorvantis/ui/power/DistroTreeView.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/DistroMeasurement.h"
#include "Quorvantis/patch/DistroPlan.h"
#include "Quorvantis/power/DistroTreeRules.h"
#include "Quorvantis/ui/power/DistroEditor.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {
namespace {

namespace R = DistroTreeRules;

QColor distroTreeColour(R::Tint tint) {
    switch (tint) {
    case R::Tint::blue: return QColor(0, 122, 255);
    case R::Tint::teal: return QColor(48, 176, 199);
    case R::Tint::green: return QColor(52, 199, 89);
    case R::Tint::orange: return QColor(255, 149, 0);
    case R::Tint::red: return QColor(255, 59, 48);
    case R::Tint::secondary: break;
    }
    return QColor(128, 128, 128);
}

QLabel* distroTreeLabel(const std::string& text, const char* style = "color: gray; font-size: 11px;") {
    auto* label = new QLabel(q(text));
    label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

}  // namespace

DistroTreeView::DistroTreeView(PatchStore& patch, DeviceStore* meters, QWidget* parent)
    : QWidget(parent), patch_(patch), meters_(meters), body_(nullptr) {
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox;
    auto* boxLayout = new QVBoxLayout(box);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Verteilung")));
    header->addStretch();
    auto* add = new QToolButton;
    add->setText(QStringLiteral("Verteiler hinzuf\u00FCgen"));
    add->setAutoRaise(true);
    add->setPopupMode(QToolButton::InstantPopup);
    add->setMenu(addMenu(nullptr, add));
    header->addWidget(add);
    boxLayout->addLayout(header);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setSpacing(6);
    // The rows use the whole width: the group box already insets them.
    body_->setContentsMargins(0, 4, 0, 0);
    body_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(content);
    boxLayout->addWidget(scroll, 1);
    outer->addWidget(box);
    refresh();
}

void DistroTreeView::refresh() {
    // Live values redraw the rows often; an open add menu belongs to a row and would go with it.
    if (QApplication::activePopupWidget()) return;
    while (auto* item = body_->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    const DistroPlan plan(patch_);
    const auto loads = plan.distroLoads([this](const Distro& d) { return distroMeterCurrents(d, meters_); });
    if (patch_.distros().empty()) {
        auto* empty = distroTreeLabel(
            "Noch keine Verteiler. Oben \u201EVerteiler hinzuf\u00FCgen\u201C \u2013 z. B. Powerlock-UV, darunter "
            "125-A-Verteiler mit Han 16. Die Lampen h\u00E4ngen \u00FCber das Feld \u201EVerteiler\u201C (Name) "
            "daran; Phasen ergeben sich bei Han 16 automatisch aus dem Kreis (1 L1 \u00B7 2 L2 \u00B7 3 L3 \u00B7 "
            "4 L1 \u00B7 5 L2 \u00B7 6 L3).",
            "color: gray;");
        empty->setWordWrap(true);
        body_->addWidget(empty);
    }
    for (const auto& [distro, depth] : plan.distroTree()) {
        const auto it = loads.find(distro->id);
        body_->addWidget(row(*distro, depth, it == loads.end() ? DistroLoad{} : it->second));
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        body_->addWidget(line);
    }
    if (auto* hint = unplannedHint()) body_->addWidget(hint);
}

QWidget* DistroTreeView::row(const Distro& distro, int depth, const DistroLoad& load) {
    auto* rowWidget = new QWidget;
    rowWidget->setObjectName(q("distro:" + distro.id));
    auto* line = new QHBoxLayout(rowWidget);
    line->setContentsMargins(0, 3, 0, 3);
    line->setSpacing(10);
    if (const auto indent = R::arrowIndent(depth)) {
        if (*indent > 0) line->addSpacing(*indent);
        auto* arrow = distroTreeLabel("\u21B3");
        arrow->setObjectName(QStringLiteral("indentArrow"));
        line->addWidget(arrow, 0, Qt::AlignTop);
    }

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    auto* name = new QLabel(q(distro.name.empty() ? std::string("ohne Name") : distro.name));
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    title->addWidget(name);
    title->addWidget(distroTreeLabel(R::typeText(distro)));
    const auto badge = R::badge(load);
    const auto colour = distroTreeColour(badge.tint);
    auto* badgeLabel = new QLabel(q(badge.text));
    badgeLabel->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 600; color: %1; padding: 1px 6px; "
                                             "border-radius: 7px; background: rgba(%2,%3,%4,51);")
                                  .arg(colour.name())
                                  .arg(colour.red())
                                  .arg(colour.green())
                                  .arg(colour.blue()));
    title->addWidget(badgeLabel);
    title->addStretch();
    column->addLayout(title);

    auto* info = new QHBoxLayout;
    info->setSpacing(10);
    if (const auto meter = distroMeterName(distro, meters_))
        info->addWidget(distroTreeLabel(*meter, "color: #007aff; font-size: 11px;"));
    else
        info->addWidget(distroTreeLabel("keine Messung"));
    const auto fixtures = R::fixturesOf(distro, patch_.fixtures());
    if (const auto text = R::circuitsText(distro, R::usedCircuits(fixtures).size(), fixtures.size()); !text.empty())
        info->addWidget(distroTreeLabel(text));
    for (const auto& warning : {R::missingPowerText(load), R::unknownPhaseText(load)})
        if (!warning.empty()) info->addWidget(distroTreeLabel(warning, "color: #ff9500; font-size: 11px;"));
    info->addStretch();
    column->addLayout(info);
    for (const auto& extra : {R::childrenText(load), R::planText(load)})
        if (!extra.empty()) column->addWidget(distroTreeLabel(extra));
    // At least 280 wide, and never narrower than its lines: a minimum set on the widget itself would
    // replace the layout's and let a long information line be cut.
    column->addSpacerItem(new QSpacerItem(280, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* texts = new QWidget;
    texts->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    line->addWidget(texts, 0, Qt::AlignTop);

    auto* bars = new QHBoxLayout;
    bars->setSpacing(12);
    for (int n = 0; n < 3; ++n) {
        auto* phase = new QVBoxLayout;
        phase->setSpacing(2);
        phase->addWidget(distroTreeLabel(R::phaseText(n + 1, load.effective[n]), "font-size: 11px; font-weight: 500;"));
        const double ratio = R::loadRatio(load.effective[n], distro.inputAmps);
        auto* bar = new QProgressBar;
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(ratio * 1000));
        bar->setTextVisible(false);
        bar->setFixedSize(90, 6);
        bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }")
                               .arg(distroTreeColour(R::barTint(ratio, load.measured.has_value())).name()));
        phase->addWidget(bar);
        bars->addLayout(phase);
    }
    bars->addWidget(distroTreeLabel("/ " + R::fuseText(distro.inputAmps)));
    line->addLayout(bars);
    line->addStretch();

    auto* addChild = new QToolButton;
    addChild->setText(QStringLiteral("\u2295"));
    addChild->setAutoRaise(true);
    addChild->setToolTip(QStringLiteral("Unterverteiler anh\u00E4ngen"));
    addChild->setPopupMode(QToolButton::InstantPopup);
    addChild->setMenu(addMenu(&distro, addChild));
    line->addWidget(addChild, 0, Qt::AlignTop);
    auto* edit = new QToolButton;
    edit->setText(QStringLiteral("\u270E"));
    edit->setAutoRaise(true);
    edit->setToolTip(QStringLiteral("Bearbeiten"));
    connect(edit, &QToolButton::clicked, this, [this, distro] { openEditor(distro); });
    line->addWidget(edit, 0, Qt::AlignTop);
    return rowWidget;
}

QMenu* DistroTreeView::addMenu(const Distro* parent, QWidget* owner) {
    auto* menu = new QMenu(owner);
    std::optional<std::string> parentID;
    if (parent) parentID = parent->id;
    for (const auto& type : DistroType::library()) {
        menu->addAction(q(type.name), this, [this, parentID, typeID = type.id] {
            // Looked up again: the plan may have changed since the menu was built.
            const Distro* under = nullptr;
            for (const auto& d : patch_.distros())
                if (parentID && d.id == *parentID) under = &d;
            if (parentID && !under) return;
            const auto made =
                R::fromType(DistroType::find(typeID), under, DistroPlan(patch_).suggestedName(under));
            auto distros = patch_.distros();
            distros.push_back(made);
            patch_.setDistros(std::move(distros));
            // After the menu has closed: its row is replaced by the redraw.
            QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
            openEditor(made);
        });
    }
    return menu;
}

void DistroTreeView::openEditor(const Distro& distro) {
    if (editor_) return;  // one sheet at a time
    editing_ = distro;
    editor_ = new DistroEditor(*editing_, patch_, meters_, this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor_, &QDialog::finished, this, [this] {
        editor_ = nullptr;
        editing_.reset();
        // After the sheet has gone: the plan it changed is drawn anew.
        QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
    });
    editor_->open();
}

QWidget* DistroTreeView::unplannedHint() {
    const auto names = R::unplannedNames(patch_.distros(), patch_.fixtures(), patch_.settings());
    if (names.empty()) return nullptr;
    std::string joined;
    for (const auto& n : names) joined += (joined.empty() ? "" : ", ") + n;
    auto* hint = new QWidget;
    auto* line = new QHBoxLayout(hint);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(distroTreeLabel("Nur bei Lampen eingetragen: " + joined));
    auto* create = new QPushButton(QStringLiteral("Als Verteiler anlegen"));
    connect(create, &QPushButton::clicked, this, [this, names] {
        auto distros = patch_.distros();
        for (auto& d : R::plannedFromNames(names, patch_.settings())) distros.push_back(std::move(d));
        patch_.setDistros(std::move(distros));
        // After the click returns: the button that asks is replaced by the redraw.
        QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
    });
    line->addWidget(create);
    line->addStretch();
    return hint;
}

}  // namespace qv
