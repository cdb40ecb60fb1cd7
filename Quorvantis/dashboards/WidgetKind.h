#pragma once
// The closed catalogue of dashboard widget kinds. The German stored name is also the kind's identity
// and the title under which it is shown.
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace qv {

enum class WidgetKind {
    deviceCard,
    value,
    kpiStrip,
    phaseMatrix,
    minMax,
    phasor,
    chart,
    subMeters,
    alarms,
    comparison,
    total,
    systemOverview,
    netDevices,
    netUniverses,
    netSwitch,
    netUPS,
    maNet,
    netEvents,
    timecode,
    sync,
    recording,
    site,
};

struct WidgetKindInfo {
    std::string_view rawValue;  // stored name, e.g. "Gerätekarte"
    std::string_view icon;      // symbol name
    std::string_view summary;   // one line for the widget editor
    std::pair<int, int> defaultSize;  // columns × rows; 99 columns span the full width
    bool needsDevice;       // shows one meter (deviceID)
    bool needsMeasurement;  // shows one measured value (measurement)
    bool isNetwork;         // belongs to the network area
    bool siteFilter;        // the editor offers a site to narrow it to

    // The 22 kinds in catalogue order.
    static const std::array<WidgetKind, 22>& allCases();
    static const WidgetKindInfo& of(WidgetKind kind);
    // The kind whose stored name is exactly `text` (byte for byte); none for any other text.
    static std::optional<WidgetKind> fromRaw(std::string_view text);
};

}  // namespace qv
