#include "Quorvantis/notify/ShowMode.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qv {

ShowMode& ShowMode::shared() {
    static ShowMode mode;
    return mode;
}

bool ShowMode::active() const { return until_ && *until_ > clock().now(); }

bool ShowMode::hold(const std::string& title, const std::string& text, NoticeLevel level) {
    if (!active()) return false;
    held_.push_back(HeldMessage{clock().now(), title, text, std::string(rawValue(level))});
    if (held_.size() > heldCapacity) held_.erase(held_.begin(), held_.end() - static_cast<std::ptrdiff_t>(heldCapacity));
    if (onChange) onChange();
    return true;
}

void ShowMode::setPeriod(std::optional<Clock::WallTime> until, std::optional<Clock::WallTime> since) {
    until_ = until;
    since_ = since;
    if (onChange) onChange();
}

void ShowMode::start(double hours) {
    const double limited = std::isfinite(hours) ? std::clamp(hours, 0.0, 24.0) : 0.0;
    const auto now = clock().now();
    setPeriod(now + std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::duration<double>(limited * 3600.0)),
              now);
    clearHeld();
}

void ShowMode::stop() {
    setPeriod(std::nullopt, std::nullopt);
    clearHeld();
}

void ShowMode::clearHeld() {
    held_.clear();
    if (onChange) onChange();
}

void ShowMode::applyRemote(std::optional<Clock::WallTime> until, std::optional<Clock::WallTime> since,
                           std::vector<HeldMessage> held) {
    const bool changed = until != until_ || since != since_ || held != held_;
    if (until != until_) until_ = until;
    if (since != since_) since_ = since;
    if (held != held_) held_ = std::move(held);
    if (changed && onChange) onChange();
}

}  // namespace qv
