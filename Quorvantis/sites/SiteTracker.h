#pragma once
// The statistics of the site views and the reference time they run from: the start of the running
// show mode while one runs, otherwise the moment the tracker was created. Main queue only.
#include <optional>

#include "platform/Clock.h"

namespace qv {

class SiteTracker {
public:
    // Statistics of one site since the reference time.
    struct Stats {
        Clock::WallTime since{};
        double kWh = 0;
        std::optional<double> voltMin, voltMax;    // lowest and highest used phase voltage, V
        std::optional<double> hertzMin, hertzMax;  // lowest and highest frequency above 40 Hz
    };

    static SiteTracker& shared();

    Clock::WallTime reference() const;
    bool referenceIsShow() const;
    // The show mode reports the start of a running show here, and none when it ends.
    void setShowStart(std::optional<Clock::WallTime> start);

private:
    SiteTracker();
    Clock::WallTime started_;
    std::optional<Clock::WallTime> showStart_;
};

}  // namespace qv
