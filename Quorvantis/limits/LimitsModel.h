#pragma once
// The observable copy of the current limit settings that views watch. Its state is `settings`;
// every assignment wakes the observers, which re-read it. Main queue only.
#include <functional>
#include <map>

#include "core/limits/LimitSettings.h"

namespace qv {

class LimitsModel {
public:
    // The one instance, created at first use from Limits::settings() of that moment.
    static LimitsModel& shared();

    explicit LimitsModel(LimitSettings initial);
    LimitsModel(const LimitsModel&) = delete;
    LimitsModel& operator=(const LimitsModel&) = delete;

    const LimitSettings& settings() const { return settings_; }
    // Assigns and notifies every observer.
    void setSettings(LimitSettings settings);
    // Takes Limits::settings() when it differs from `settings`; when equal nothing happens and no
    // observer is woken.
    void refresh();

    // Called after every assignment. Returns a token for removeObserver().
    int observe(std::function<void()> observer);
    void removeObserver(int token);

private:
    LimitSettings settings_;
    std::map<int, std::function<void()>> observers_;
    int nextToken_ = 1;
};

}  // namespace qv
