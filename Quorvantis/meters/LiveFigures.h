#pragma once
// What the live page of a meter computes from the monitor at each redraw: the source of its
// extremes, the seven key-figure tiles, the stale notice and the lines of its side cards. Plain
// functions over the monitor's published state; nothing is cached.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/base/StatusLevel.h"
#include "Quorvantis/meters/SubMeter.h"
#include "core/meters/MeterValues.h"
#include "platform/Clock.h"

namespace qv {

class DeviceMonitor;

// Where the live page takes its extremes from; the raw value is stored and shown.
enum class MinMaxSource { device, app };

struct KPITileFigure {
    std::string title;
    std::string number;  // the formatter's number text
    std::string unit;    // the formatter's unit text
    std::string caption;  // empty: no caption line
    std::optional<AlarmSeverity> highlight;
    std::optional<StatusLevel> level;

    enum class Tint { primary, orange, red, clear };
    // The number's colour and the frame's colour.
    Tint color() const;
    Tint borderColor() const;
};

class LiveFigures {
public:
    LiveFigures() = delete;

    static constexpr const char* sourceKey = "live.minMaxSource";
    static const char* rawValue(MinMaxSource source);  // "Gerät", "Seit Verbindung"
    static std::optional<MinMaxSource> fromRaw(const std::string& raw);
    // The stored choice; `device` when none or an unknown text is stored.
    static MinMaxSource storedSource();
    static void storeSource(MinMaxSource source);
    // The stored choice for a Janitza-native profile, `app` for every other.
    static MinMaxSource effectiveSource(bool janitzaNative, MinMaxSource stored);

    // The largest phase current (19012, 19014, 19016) and its phase 1...3; ties keep the lower phase.
    struct PhaseMax {
        int address;
        int phase;
        double value;
    };
    static std::optional<PhaseMax> maxPhaseCurrent(const MeterValues& values);
    // |P| / S from 19026 and 19034, only with both present and S above 1 VA.
    static std::optional<double> powerFactor(const MeterValues& values);
    // Worst of the star-point shift level (90004) and the unbalance level (90000).
    static std::optional<StatusLevel> starPointLevel(const MeterValues& values);

    // The seven tiles of the strip, in order.
    static std::array<KPITileFigure, 7> tiles(const DeviceMonitor& monitor);

    // The trend under the active-power tile: the mean of 19026 per slot of max(ceil(window / 200), 1)
    // seconds, slots aligned to whole multiples since 1970, from now - window on; at most 201 points.
    struct TrendPoint {
        Clock::WallTime slot;
        double mean;
    };
    static constexpr double sparklineWindow = 600;
    static std::vector<TrendPoint> sparkline(const DeviceMonitor& monitor, Clock::WallTime now);

    // The orange notice over greyed content; none when the page is not stale.
    static std::optional<std::string> staleNotice(const DeviceMonitor& monitor, Clock::WallTime now);

    // The empty state: "Verbinde …" or "Nicht verbunden", and whether "Verbinden" is offered.
    static std::string emptyTitle(const DeviceMonitor& monitor);
    static bool offersConnect(const DeviceMonitor& monitor);

    struct Line {
        std::string title;
        std::string value;
    };
    // The phasor card's title by the computed-star-point flag (90010).
    static std::string phasorTitle(const MeterValues& values);
    // "U0", "I2/I1", "I N ber." and, above 0.05 A, "I4 gem.".
    static std::vector<Line> phasorLines(const MeterValues& values);
    // "Bezug", "Lieferung" (only above 0 Wh), "Blind ind.".
    static std::vector<Line> energyLines(const MeterValues& values);

    // One row of the "Zwischenzähler" card: the energy since the sub-meter's start ("—" without
    // one) and, when it has a price, the running time (to its stop, or to `now`) and the cost.
    struct SubMeterRow {
        std::string name;
        bool running = true;
        std::string energy;
        std::optional<std::string> caption;  // "2 h 0 min · 0,60 €"
    };
    static std::vector<SubMeterRow> subMeterRows(const std::vector<SubMeter>& meters, const MeterValues& values,
                                                 Clock::WallTime now);
};

}  // namespace qv
