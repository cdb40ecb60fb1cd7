#include "Quorvantis/ui/meters/PlaceholderOverlay.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/alarms/SymbolText.h"
#include "Quorvantis/ui/meters/OverviewRules.h"

namespace qv {

PlaceholderOverlay::PlaceholderOverlay(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QFrame(parent), monitor_(std::move(monitor)), symbol_(new QLabel), title_(new QLabel), note_(new QLabel),
      connect_(new QPushButton(QStringLiteral("Verbinden"))), progress_(new QProgressBar) {
    setObjectName(QStringLiteral("placeholderOverlay"));
    setStyleSheet(QStringLiteral("#placeholderOverlay { background: palette(window); border-radius: 14px; }"));
    setMaximumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(12);
    symbol_->setAlignment(Qt::AlignCenter);
    symbol_->setStyleSheet(QStringLiteral("font-size: 36px;"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    note_->setAlignment(Qt::AlignCenter);
    note_->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    progress_->setRange(0, 0);  // indeterminate
    progress_->setTextVisible(false);
    connect_->setDefault(true);
    for (QWidget* item : std::initializer_list<QWidget*>{symbol_, progress_, title_, connect_, note_})
        column->addWidget(item, 0, Qt::AlignHCenter);
    connect(connect_, &QPushButton::clicked, this, [this] { monitor_->start(); });
    subscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    refresh();
}

PlaceholderOverlay::~PlaceholderOverlay() = default;

void PlaceholderOverlay::refresh() {
    const auto content = overview::placeholder(monitor_->status(), monitor_->device().connectionSummary());
    setSymbol(symbol_, content.symbol);
    const auto standIn = symbolStandIn(content.symbol);
    symbol_->setText(content.symbol.empty() ? QString() : (standIn.isEmpty() ? QStringLiteral("\u26A0") : standIn));
    symbol_->setStyleSheet(monitor_->status().isError() ? QStringLiteral("font-size: 36px; color: rgb(255,149,0);")
                                                        : QStringLiteral("font-size: 36px; color: palette(mid);"));
    symbol_->setVisible(!content.symbol.empty());
    title_->setText(QString::fromStdString(content.title));
    title_->setStyleSheet(monitor_->status().state == MeterStatus::State::idle ? QStringLiteral("font-size: 17px;")
                                                                               : QString());
    title_->setVisible(!content.title.empty() || monitor_->status().isError());
    note_->setText(QString::fromStdString(content.note));
    note_->setVisible(!content.note.empty());
    connect_->setVisible(content.connectButton);
    progress_->setVisible(content.progress);
}

}  // namespace qv
