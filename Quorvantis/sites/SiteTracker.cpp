#include "Quorvantis/sites/SiteTracker.h"

namespace qv {

SiteTracker::SiteTracker() : started_(clock().now()) {}

SiteTracker& SiteTracker::shared() {
    static SiteTracker tracker;
    return tracker;
}

Clock::WallTime SiteTracker::reference() const { return showStart_.value_or(started_); }
bool SiteTracker::referenceIsShow() const { return showStart_.has_value(); }
void SiteTracker::setShowStart(std::optional<Clock::WallTime> start) { showStart_ = start; }

}  // namespace qv
