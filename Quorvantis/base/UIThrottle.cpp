#include "Quorvantis/base/UIThrottle.h"

#include "platform/MainQueue.h"

#include <algorithm>

namespace qv {

struct UIThrottle::State {
    double interval = 5;
    std::function<void()> refresh;
    std::map<std::string, std::int64_t> signatures;
    Clock::WallTime last = Clock::WallTime::min();
    std::optional<Clock::WallTime> due;

    void announce(Clock::WallTime now) {
        last = now;
        due.reset();
        if (refresh) refresh();
    }
};

UIThrottle::UIThrottle(double interval, std::function<void()> refresh) : state_(std::make_shared<State>()) {
    state_->interval = interval;
    state_->refresh = std::move(refresh);
}

UIThrottle::~UIThrottle() = default;

double UIThrottle::interval() const { return state_->interval; }
std::optional<Clock::WallTime> UIThrottle::due() const { return state_->due; }

void UIThrottle::note(const std::string& key, std::int64_t signature, Clock::WallTime now) {
    State& s = *state_;
    const auto previous = s.signatures.find(key);
    const bool unchanged = previous != s.signatures.end() && previous->second == signature;
    s.signatures[key] = signature;
    const auto wait = fromSeconds(unchanged ? s.interval : minimumGap);
    // The distant past must not overflow when subtracted from.
    if (s.last == Clock::WallTime::min() || now - s.last >= wait) {
        s.announce(now);
        return;
    }
    request(s.last + std::chrono::duration_cast<Clock::WallTime::duration>(wait));
}

void UIThrottle::request(Clock::WallTime at) {
    State& s = *state_;
    if (s.due && *s.due <= at) return;
    s.due = at;
    const auto delay = std::max<Clock::Duration>(
        std::chrono::duration_cast<Clock::Duration>(at - clock().now()), std::chrono::milliseconds(10));
    std::weak_ptr<State> weak = state_;
    mainQueue().postAfter(delay, [weak] {
        auto state = weak.lock();
        if (!state || !state->due) return;
        const auto now = clock().now();
        if (*state->due - now <= std::chrono::milliseconds(10)) state->announce(now);
    });
}

}  // namespace qv
