#include "Quorvantis/blackbox/PowerBlackbox.h"

namespace qv {

PowerBlackbox& PowerBlackbox::shared() {
    static PowerBlackbox sampler;
    return sampler;
}

// No blackbox ring exists in this program yet: nothing to record into.
void PowerBlackbox::rack(const std::string&, const std::string&, const std::optional<std::string>&,
                         const Tovrelindax::MonitoringData&, Clock::WallTime) {}

void PowerBlackbox::rackLost(const std::string&, const std::string&, const std::optional<std::string>&,
                             const std::string&, Clock::WallTime) {}

}  // namespace qv
