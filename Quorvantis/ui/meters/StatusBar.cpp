#include "Quorvantis/ui/meters/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>
#include <ctime>
#include <fmt/format.h>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/ui/meters/StatusDot.h"
#include "core/foundation/AppLocale.h"

namespace qv {

namespace {

// A plain number without trailing zeros: 1.0 -> "1", 0.5 -> "0,5".
std::string plainNumber(double value) {
    auto text = AppLocale::formatNumber(value, 3);
    const auto comma = text.find(',');
    if (comma == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == ',') text.pop_back();
    return text;
}

std::string localTime(Clock::WallTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return fmt::format("{:02}:{:02}:{:02}", parts.tm_hour, parts.tm_min, parts.tm_sec);
}

}  // namespace

StatusBar::StatusBar(std::shared_ptr<DeviceMonitor> monitor, QWidget* parent)
    : QWidget(parent), monitor_(std::move(monitor)), dot_(new StatusDot), status_(new QLabel), identity_(new QLabel),
      recording_(new QLabel), lastPoll_(new QLabel), counts_(new QLabel) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(16);
    auto* statusPair = new QHBoxLayout;
    statusPair->setSpacing(6);
    statusPair->addWidget(dot_, 0, Qt::AlignVCenter);
    statusPair->addWidget(status_);
    row->addLayout(statusPair);
    row->addStretch(1);
    identity_->setToolTip(QStringLiteral("Aus dem Messgerät gelesen (Register 754 Seriennummer, 750 Software-Release). "
                                         "Die Bauart in Klammern ist aus der Anbindung geschlossen."));
    recording_->setStyleSheet(QStringLiteral("color: rgb(255,59,48);"));
    for (auto* label : {status_, identity_, recording_, lastPoll_, counts_}) {
        QFont caption = label->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        label->setFont(caption);
    }
    row->addWidget(identity_);
    row->addWidget(recording_);
    row->addWidget(lastPoll_);
    row->addWidget(counts_);
    subscription_ = ChangeRelay::on(monitor_->onChange)->observe([this] { refresh(); });
    refresh();
}

StatusBar::~StatusBar() = default;

std::string StatusBar::statusText(const MeterStatus& status, double pollInterval) {
    switch (status.state) {
    case MeterStatus::State::idle: return "Getrennt \u2013 Ctrl+R zum Verbinden";
    case MeterStatus::State::connecting: return "Verbinde \u2026";
    case MeterStatus::State::online: return "Online \u00B7 Intervall " + plainNumber(pollInterval) + " s";
    case MeterStatus::State::error: break;
    }
    return status.message;
}

std::string StatusBar::countsText(int ok, int errors) { return fmt::format("OK {} \u00B7 Fehler {}", ok, errors); }

std::string StatusBar::lastPollText(const std::string& time) { return "Letzte Abfrage " + time; }

std::string StatusBar::latencyText(double seconds) {
    return fmt::format("{} ms", static_cast<long long>(std::trunc(seconds * 1000)));
}

void StatusBar::refresh() {
    const auto& m = *monitor_;
    dot_->setStatus(m.status());
    status_->setText(QString::fromStdString(statusText(m.status(), m.device().pollInterval)));
    identity_->setVisible(m.identity().has_value());
    if (m.identity()) identity_->setText(QString::fromStdString(m.identity()->text("Janitza")));
    recording_->setVisible(m.recordingURL().has_value());
    if (m.recordingURL()) recording_->setText(QString::fromStdString("\u25CF " + m.recordingURL()->filename().string()));
    lastPoll_->setVisible(m.lastUpdate().has_value());
    if (m.lastUpdate())
        lastPoll_->setText(QString::fromStdString(lastPollText(localTime(*m.lastUpdate())) + "  " + latencyText(m.latency())));
    counts_->setText(QString::fromStdString(countsText(m.okCount(), m.errorCount())));
}

}  // namespace qv
