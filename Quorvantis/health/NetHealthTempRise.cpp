// The cooling check of lighting consoles that report temperatures but no fan speeds: per console
// and sensor it learns the normal temperature at four CPU-load levels and flags a sensor that runs
// clearly hotter than it normally does at comparable load.
#include <algorithm>
#include <cstdlib>

#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/health/SwitchProblems.h"

namespace qv {

namespace {

constexpr int tempRiseLearnedCount = 20;

bool tempRiseApplies(const SwitchStatus& status) {
    if (status.maProduct.empty()) return false;
    std::string kind = status.maClass;
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
    if (kind == "networknode") return false;
    return std::none_of(status.fans.begin(), status.fans.end(), [](const auto& fan) { return fan.rpm.has_value(); });
}

int tempRiseLoadLevel(const std::optional<double>& cpuPercent) {
    if (!cpuPercent) return 0;
    return std::clamp(static_cast<int>(*cpuPercent / 25.0), 0, 3);
}

// The learned level nearest to `level`, the lower one on equal distance.
std::optional<int> tempRiseReference(const NetHealth::TempBase& base, int level) {
    std::optional<int> best;
    for (int candidate = 0; candidate < 4; ++candidate) {
        if (base.n[candidate] < tempRiseLearnedCount) continue;
        if (!best || std::abs(candidate - level) < std::abs(*best - level)) best = candidate;
    }
    return best;
}

}  // namespace

void NetHealth::observeTempRise(const NetDevice& device, const SwitchStatus& status) {
    if (!tempRiseApplies(status)) return;
    const ProblemDevice subject{device.id, device.name, device.monitored};
    const int level = tempRiseLoadLevel(status.cpuPercent);
    for (const auto& sensor : status.temperatures) {
        if (sensor.name != "CPU" && sensor.name != "Grafikchip") continue;
        const double t = sensor.celsius;
        const std::string baseKey = device.id + "/" + sensor.name;
        TempBase base = tempBase_.count(baseKey) ? tempBase_[baseKey] : TempBase{};
        if (const auto reference = tempRiseReference(base, level)) {
            const double learned = base.mean[*reference];
            const double rise = t - learned;
            const bool open = problem("temprise/" + device.id + "/" + sensor.name) != nullptr;
            const bool active = rise >= 12 || (open && rise > 8);
            set(SwitchProblems::tempRise(subject, sensor.name, t, learned, active, tempRiseDelay));
            // A sudden rise is never learned, so the baseline keeps describing normal cooling.
            if (rise >= 8) continue;
        }
        const int count = ++base.n[level];
        const double weight = count < tempRiseLearnedCount ? 1.0 / count : 0.02;
        base.mean[level] += (t - base.mean[level]) * weight;
        tempBase_[baseKey] = base;
    }
    tempBaseUpdated();
}

}  // namespace qv
