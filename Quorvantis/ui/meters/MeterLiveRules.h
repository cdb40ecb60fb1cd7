#pragma once
// What the live block of a meter shows (tray panel and start page): the value grid's rows, the
// firing alarm rules and whether the meter counts as running. Plain functions over the monitor.
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmRule.h"

namespace qv {

class DeviceMonitor;

class MeterLiveRules {
public:
    MeterLiveRules() = delete;

    struct Row {
        std::string title;
        std::string value;
    };
    // "P Σ", "U L1 / L2 / L3", "I L1 / L2 / L3", "Frequenz" with their value texts.
    static std::vector<Row> valueGrid(const DeviceMonitor& monitor);
    // The grid shows only while the meter is online.
    static bool showsGrid(const DeviceMonitor& monitor);

    struct FiringRule {
        std::string summary;
        AlarmSeverity severity;
    };
    // Enabled rules whose state is active, in configuration order.
    static std::vector<FiringRule> firingRules(const DeviceMonitor& monitor);

    // "Trennen" while running (a client: while the server runs it), else "Verbinden".
    static std::string connectTitle(const DeviceMonitor& monitor);
};

}  // namespace qv
