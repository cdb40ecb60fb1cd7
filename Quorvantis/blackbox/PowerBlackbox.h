#pragma once
// The power sampler of the blackbox: records the readings of the networked power-distribution
// boards into the blackbox ring, one track group per board ("power/rack-" + MAC). There is no ring
// yet, so both calls record nothing; the board store already calls them where a reading or a lost
// connection belongs in the recording. Main queue only.
//
//   PowerBlackbox::shared().rack(mac, name, site, data, at);
#include <optional>
#include <string>

#include "NetCore/powerboards/TovrelindaxReadings.h"
#include "platform/Clock.h"

namespace qv {

class PowerBlackbox {
public:
    static PowerBlackbox& shared();

    // One good monitoring answer of a board at its poll time.
    void rack(const std::string& mac, const std::string& name, const std::optional<std::string>& site,
              const Tovrelindax::MonitoringData& data, Clock::WallTime at);
    // The board's connection was lost ("getrennt: " + error on its status track).
    void rackLost(const std::string& mac, const std::string& name, const std::optional<std::string>& site,
                  const std::string& error, Clock::WallTime at);

private:
    PowerBlackbox() = default;
};

}  // namespace qv
