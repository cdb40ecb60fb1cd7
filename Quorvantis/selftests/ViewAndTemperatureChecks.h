#pragma once
// The infrastructure suite's group on calm views and temperature limits: the device views' signature
// ignores latency and last-seen time but not going offline or a device leaving; the refresh throttle
// refreshes a new signature at once, gathers changes within 0.25 s and refreshes an unchanged one
// after its interval; the sensor limits of computers and switches.
#include <functional>
#include <string>

namespace qv {

class ViewAndTemperatureChecks {
public:
    using Check = std::function<void(bool ok, const std::string& text)>;
    static void run(const Check& check);
};

}  // namespace qv
