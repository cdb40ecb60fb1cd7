#pragma once
// What measures a distributor of the plan: its linked meter (by id) or its linked networked power
// board (by MAC). The meter wins; the board is asked only when the meter link is absent or does
// not deliver all three phase currents.
//
//   plan.distroLoads([&](const Distro& d) { return distroMeterCurrents(d, &meters); });
#include <optional>
#include <string>

#include "Quorvantis/patch/Distro.h"

namespace qv {

class DeviceStore;

// L1, L2, L3 of an online meter (registers 19012, 19014, 19016), else of a board heard less than
// 10 s ago (its monitored inputs, else its announced currents), else none.
std::optional<PhaseAmps> distroMeterCurrents(const Distro& distro, DeviceStore* store);
// The meter's name, else "Tovrelindax " and the board's display name, else none.
std::optional<std::string> distroMeterName(const Distro& distro, const DeviceStore* store);

}  // namespace qv
