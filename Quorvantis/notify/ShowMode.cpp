#include "Quorvantis/notify/ShowMode.h"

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

void ShowMode::clearHeld() {
    held_.clear();
    if (onChange) onChange();
}

}  // namespace qv
