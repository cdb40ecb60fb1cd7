#pragma once
// Limits the view refreshes of a model whose collections change several times a second. Each
// change is noted under a key with a signature of what a view must show at once: a new signature
// refreshes at once (but no sooner than 0.25 s after the previous refresh), an unchanged one no
// sooner than `interval` after it. Main queue only.
//
//   UIThrottle ui(5.0, [this] { announceChange(); });
//   ui.note("states", NetworkMonitor::uiSignature(states), qv::clock().now());
#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qv {

class UIThrottle {
public:
    UIThrottle(double interval, std::function<void()> refresh);
    ~UIThrottle();
    UIThrottle(const UIThrottle&) = delete;
    UIThrottle& operator=(const UIThrottle&) = delete;

    void note(const std::string& key, std::int64_t signature, Clock::WallTime now);

    double interval() const;
    std::optional<Clock::WallTime> due() const;

    static constexpr double minimumGap = 0.25;

private:
    struct State;
    void request(Clock::WallTime at);
    std::shared_ptr<State> state_;  // the scheduled wake-ups hold it weakly
};

}  // namespace qv
