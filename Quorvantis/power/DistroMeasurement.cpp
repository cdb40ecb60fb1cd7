#include "Quorvantis/power/DistroMeasurement.h"

#include <chrono>
#include <vector>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"

namespace qv {
namespace {

const TovrelindaxStore::RackState* distroBoard(const Distro& distro) {
    if (!distro.tovrelindax || distro.tovrelindax->empty()) return nullptr;
    for (const auto& state : TovrelindaxStore::shared().racks)
        if (state.rack.mac == *distro.tovrelindax) return &state;
    return nullptr;
}

}  // namespace

std::optional<PhaseAmps> distroMeterCurrents(const Distro& distro, DeviceStore* store) {
    if (distro.meterDevice && store) {
        if (const auto monitor = store->monitor(*distro.meterDevice)) {
            std::vector<double> values;
            if (monitor->status().state == MeterStatus::State::online)
                for (int reg : {19012, 19014, 19016})
                    if (const auto it = monitor->values().find(reg); it != monitor->values().end())
                        values.push_back(it->second);
            if (values.size() == 3) return PhaseAmps{values[0], values[1], values[2]};
        }
    }
    const auto* board = distroBoard(distro);
    if (!board) return std::nullopt;
    if (clock().now() - board->rack.lastSeen >= std::chrono::seconds(10)) return std::nullopt;
    PhaseAmps amps{};
    for (int n = 1; n <= 3; ++n) {
        std::optional<double> value;
        if (board->data) value = board->data->input("L" + std::to_string(n) + "_Current");
        if (!value && board->rack.currents.size() >= static_cast<std::size_t>(n)) value = board->rack.currents[n - 1];
        if (!value) return std::nullopt;
        amps[n - 1] = *value;
    }
    return amps;
}

std::optional<std::string> distroMeterName(const Distro& distro, const DeviceStore* store) {
    if (distro.meterDevice && store)
        for (const auto& device : store->devices())
            if (device.id == *distro.meterDevice) return device.name;
    if (const auto* board = distroBoard(distro)) return "Tovrelindax " + board->rack.displayName();
    return std::nullopt;
}

}  // namespace qv
