#include "Quorvantis/ui/power/ConnectorViews.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerOverviewRules.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/power/CapsuleBar.h"
#include "Quorvantis/ui/power/PowerTints.h"
#include "Quorvantis/ui/shell/QtText.h"

namespace qv {

ConnectorLoadBar::ConnectorLoadBar(std::string item, std::optional<PowerReading> reading, QWidget* parent)
    : QWidget(parent) {
    const auto rating = ConnectorStore::shared().rating(item);
    if (!rating) {
        setVisible(false);
        setFixedHeight(0);
        return;
    }
    percent_ = ConnectorLoad::percent(reading, rating->amps);
    const auto colour = powerTintColour(ConnectorLoad::tint(percent_));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The plug symbol: kept as the symbol name until the icon table draws it.
    setSymbol(this, "powerplug");
    row->addWidget(new CapsuleBar(percent_ / 100, colour, 7), 1);
    percentLabel_ = new QLabel(q(ConnectorLoad::percentText(percent_)));
    percentLabel_->setMinimumWidth(40);
    percentLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentLabel_->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(colour.name()));
    row->addWidget(percentLabel_);
    nameLabel_ = new QLabel(q(rating->name));
    nameLabel_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(nameLabel_);
    setToolTip(q("Auslastung der höchsten Phase bezogen auf den Anschluss " + rating->name));
}

QString ConnectorLoadBar::percentText() const { return percentLabel_ ? percentLabel_->text() : QString(); }
QString ConnectorLoadBar::ratingText() const { return nameLabel_ ? nameLabel_->text() : QString(); }

ConnectorMenu::ConnectorMenu(std::string item, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), button_(new QToolButton), menu_(new QMenu(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_->setPopupMode(QToolButton::InstantPopup);
    button_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button_->setMenu(menu_);
    button_->setToolTip(
        QStringLiteral("An welchem Anschluss hängt diese Einspeisung? Daraus wird die Auslastung berechnet."));
    row->addWidget(button_);
    row->addStretch();
    rebuild();
}

void ConnectorMenu::rebuild() {
    auto& store = ConnectorStore::shared();
    showLabel();
    menu_->clear();
    const auto entry = store.entries().find(item_);
    const bool hasEntry = entry != store.entries().end();
    for (const auto& connector : PowerConnector::library()) {
        auto* action = menu_->addAction(q(connector.name));
        action->setCheckable(true);
        action->setChecked(hasEntry && entry->second.connector == connector.id);
        connect(action, &QAction::triggered, this, [this, connector] {
            ConnectorStore::shared().set(item_, connector);
            settled();
        });
    }
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("Eigener Wert …")), &QAction::triggered, this, [this] { openCustom(); });
    if (hasEntry)
        connect(menu_->addAction(QStringLiteral("Kein Anschluss eingetragen")), &QAction::triggered, this, [this] {
            auto entries = ConnectorStore::shared().entries();
            entries.erase(item_);
            ConnectorStore::shared().setEntries(std::move(entries));
            settled();
        });
}

void ConnectorMenu::settled() {
    // The menu is refilled after the action that changed the store has finished: clearing it
    // inside the action's own signal would delete the action while it still runs.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    showLabel();
    emit changed();
}

void ConnectorMenu::showLabel() {
    const auto rating = ConnectorStore::shared().rating(item_);
    button_->setText(rating ? q(rating->name) : QStringLiteral("Anschluss …"));
    setSymbol(button_, rating ? "powerplug" : "");
}

void ConnectorMenu::openCustom() {
    const auto& entries = ConnectorStore::shared().entries();
    const auto entry = entries.find(item_);
    customAmps_ = entry != entries.end() ? entry->second.amps : 100;
    // The popover: a number field "A", "A je Phase" and "Übernehmen".
    QDialog popover(this, Qt::Popup);
    auto* row = new QHBoxLayout(&popover);
    row->setContentsMargins(12, 12, 12, 12);
    auto* field = new QDoubleSpinBox;
    field->setLocale(QLocale::system());
    field->setRange(-1e6, 1e6);
    field->setDecimals(1);
    field->setValue(customAmps_);
    field->setMinimumWidth(70);
    row->addWidget(field);
    row->addWidget(new QLabel(QStringLiteral("A je Phase")));
    auto* take = new QPushButton(QStringLiteral("Übernehmen"));
    row->addWidget(take);
    connect(take, &QPushButton::clicked, &popover, [&] {
        applyCustom(field->value());
        popover.accept();
    });
    popover.move(mapToGlobal(QPoint(0, height())));
    if (isVisible()) popover.exec();
}

void ConnectorMenu::applyCustom(double amps) {
    customAmps_ = amps;
    auto entries = ConnectorStore::shared().entries();
    entries[item_] = ConnectorStore::Entry{"custom", amps};
    ConnectorStore::shared().setEntries(std::move(entries));
    rebuild();
    emit changed();
}

namespace {

QWidget* connectorFeedCard(const std::string& key, const std::string& name, const std::string& kind,
                           const std::optional<PowerReading>& reading, QWidget* page) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("connectorCard"));
    card->setStyleSheet(
        QStringLiteral("#connectorCard { background: palette(base); border-radius: 10px; }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* title = new QLabel(q(name));
    title->setStyleSheet(QStringLiteral("font-weight: 500;"));
    names->addWidget(title);
    auto* sub = new QLabel(q(kind));
    sub->setForegroundRole(QPalette::PlaceholderText);
    names->addWidget(sub);
    auto* nameBox = new QWidget;
    nameBox->setLayout(names);
    nameBox->setFixedWidth(210);
    row->addWidget(nameBox);
    auto* menu = new ConnectorMenu(key);
    menu->setFixedWidth(230);
    QObject::connect(menu, &ConnectorMenu::changed, page, [page] {
        if (auto* live = dynamic_cast<LivePage*>(page)) QMetaObject::invokeMethod(page, [live] { live->refresh(); }, Qt::QueuedConnection);
    });
    row->addWidget(menu);
    auto* figure = new QLabel(q(PowerFormat::primary(reading, PowerUnit::current())));
    figure->setObjectName(QStringLiteral("figure"));
    QFont big = figure->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.15);
    figure->setFont(big);
    figure->setMinimumWidth(100);
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(figure);
    row->addWidget(new ConnectorLoadBar(key, reading), 1);
    return card;
}

}  // namespace

ConnectorsView::ConnectorsView(DeviceStore& store, QWidget* parent)
    : QWidget(parent), store_(store), cards_(new QWidget), cardsLayout_(new QVBoxLayout(cards_)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* explanation = new QLabel(QStringLiteral(
        "Je Einspeisung den Anschluss eintragen (z. B. Powerlock 400 A oder CEE 125 A). Die Auslastung bezieht "
        "sich auf die höchste Phase; ab 80 % gibt es eine Warnung, ab 100 % einen Alarm."));
    explanation->setWordWrap(true);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(explanation);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(10);
    column->addWidget(cards_);
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    refresh();
}

void ConnectorsView::refresh() {
    while (auto* item = cardsLayout_->takeAt(0)) {
        if (auto* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    int rows = 0;
    for (const auto& monitor : store_.allMonitors()) {
        cardsLayout_->addWidget(connectorFeedCard("meter:" + monitor->device().id, monitor->device().name,
                                                  "Messgerät", PowerReadings::meter(*monitor), this));
        ++rows;
    }
    for (const auto& state : TovrelindaxStore::shared().racks) {
        cardsLayout_->addWidget(connectorFeedCard("rack:" + state.rack.mac,
                                                  state.rack.name.empty() ? state.rack.mac : state.rack.name,
                                                  "Tovrelindax", PowerReadings::rack(state), this));
        ++rows;
    }
    if (rows == 0) {
        auto* none = new QLabel(QStringLiteral("Noch keine Messgeräte oder Verteiler."));
        none->setForegroundRole(QPalette::PlaceholderText);
        cardsLayout_->addWidget(none);
    }
}

}  // namespace qv
