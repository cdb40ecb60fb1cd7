#include "Quorvantis/ui/network/ArtNetControllerBar.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/netextras/NetExtrasRecords.h"
#include "Quorvantis/network/ArtNetControllerBarRules.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/shell/QtText.h"
#include "platform/Clock.h"

namespace qv {

namespace {

QLabel* plainLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // names come from the network: never markup
    label->setText(q(text));
    return label;
}

QFont scaled(QFont font, double factor) {
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

QLabel* dotLabel(bool recent, QWidget* parent) {
    auto* dot = new QLabel(parent);
    dot->setFixedSize(7, 7);
    const QColor colour = recent ? QColor(52, 199, 89) : QColor(255, 149, 0);
    dot->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 3px;").arg(colour.name()));
    dot->setProperty("tone", recent ? QStringLiteral("green") : QStringLiteral("orange"));
    return dot;
}

}  // namespace

ArtNetControllerBar::ArtNetControllerBar(NetworkMonitor& net, QWidget* parent)
    : QWidget(parent), net_(net), switch_(new QCheckBox(q(ArtNetControllerBarRules::switchTitle))),
      empty_(new QLabel(q(ArtNetControllerBarRules::noControllers))), list_(new QVBoxLayout), hint_(new QWidget),
      hintSymbol_(new QLabel), hintText_(new QLabel) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 8, 14, 8);
    outer->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setAlignment(Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* heading = new QLabel(q(ArtNetControllerBarRules::heading));
    QFont headingFont = scaled(heading->font(), 0.85);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    heading->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(heading);
    empty_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(empty_);
    list_->setSpacing(3);
    list_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(list_);
    top->addLayout(column);
    top->addStretch(1);
    switch_->setToolTip(q(ArtNetControllerBarRules::switchTooltip(ClientMode::active())));
    top->addWidget(switch_, 0, Qt::AlignTop);
    outer->addLayout(top);

    auto* hintLine = new QHBoxLayout(hint_);
    hintLine->setContentsMargins(0, 0, 0, 0);
    hintLine->setSpacing(4);
    hintSymbol_->setForegroundRole(QPalette::PlaceholderText);
    hintLine->addWidget(hintSymbol_, 0, Qt::AlignTop);
    hintText_->setWordWrap(true);
    hintText_->setFont(scaled(hintText_->font(), 0.85));
    hintText_->setForegroundRole(QPalette::PlaceholderText);
    hintLine->addWidget(hintText_, 1);
    outer->addWidget(hint_);

    connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
        auto config = net_.config();
        if (config.artnetSubscribe == on) return;
        config.artnetSubscribe = on;
        net_.setConfig(std::move(config));
        refresh();
    });
    refresh();
}

void ArtNetControllerBar::refresh() {
    const auto controllers = net_.artControllers();
    const auto& universes = net_.universes();
    const bool subscribed = net_.config().artnetSubscribe;
    {
        const QSignalBlocker quiet(switch_);
        switch_->setChecked(subscribed);
    }
    empty_->setVisible(controllers.empty());

    for (auto& line : lines_) line.widget->deleteLater();
    lines_.clear();
    while (auto* item = list_->takeAt(0)) delete item;
    for (const auto& controller : ArtNetControllerBarRules::lines(controllers, clock().now())) {
        Line line;
        line.ip = controller.ip;
        line.widget = new QWidget;
        auto* row = new QHBoxLayout(line.widget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        line.dot = dotLabel(controller.recent, line.widget);
        row->addWidget(line.dot, 0, Qt::AlignVCenter);
        line.name = plainLabel(controller.name, line.widget);
        QFont medium = line.name->font();
        medium.setWeight(QFont::Medium);
        line.name->setFont(medium);
        row->addWidget(line.name);
        line.address = plainLabel(controller.ip, line.widget);
        line.address->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        line.address->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(line.address);
        line.interface = plainLabel(controller.interface, line.widget);
        line.interface->setFont(scaled(line.interface->font(), 0.85));
        line.interface->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(line.interface);
        row->addStretch(1);
        list_->addWidget(line.widget);
        lines_.push_back(line);
    }

    const auto hint = ArtNetControllerBarRules::hint(universes, subscribed, !controllers.empty());
    hint_->setVisible(hint != ArtNetBarHint::none);
    const auto symbol = ArtNetControllerBarRules::hintSymbol(hint);
    setSymbol(hint_, symbol);
    const QString standIn = symbolStandIn(symbol);
    hintSymbol_->setText(standIn.isEmpty() ? (hint == ArtNetBarHint::waiting ? QStringLiteral("\u231B")
                                                                             : QStringLiteral("\u24D8"))
                                           : standIn);
    hintText_->setText(q(ArtNetControllerBarRules::hintText(hint)));
}

}  // namespace qv
