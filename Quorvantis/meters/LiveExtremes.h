#pragma once
// The extremes of the live page: the rows of the phase matrix and of the minimum/maximum panel,
// where each extreme comes from (the meter's own min/max memory or what the program collected
// since it connected), and the texts around them. Plain functions over the monitor.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/meters/LiveFigures.h"
#include "core/meters/MeasureUnit.h"
#include "platform/Clock.h"

namespace qv {

struct LiveExtreme {
    std::optional<double> min;
    std::optional<Clock::WallTime> minTime;
    std::optional<double> max;
    std::optional<Clock::WallTime> maxTime;
};

struct PhaseMatrixRow {
    std::string title;
    std::array<std::optional<int>, 4> cells;  // L1, L2, L3, "Σ / N"
    std::vector<std::string> channelCaptions;  // empty: no captions
};

struct MinMaxRow {
    int id;
    std::string title;
    MeasureUnit unit;
};

class LiveExtremes {
public:
    LiveExtremes() = delete;

    static const std::vector<PhaseMatrixRow>& matrixRows();
    static const std::vector<MinMaxRow>& panelRows();

    // Under `device` each side from the meter's memory when it holds that side, else the app's.
    // The matrix takes the meter's times even where the value falls back to the app's.
    enum class TimeRule { sideOfValue, alwaysMeter };
    static LiveExtreme extremes(const DeviceMonitor& monitor, MinMaxSource source, int address,
                                TimeRule rule = TimeRule::sideOfValue);

    // The unit and channel of an address in the vocabulary; `none` and empty outside it.
    static MeasureUnit unitOf(int address);
    static std::string channelOf(int address);

    // The hover text of a matrix cell: name, "Min …", "Max …", "Quelle: …".
    static std::string tooltip(const DeviceMonitor& monitor, MinMaxSource source, int address);

    // The panel's rows whose address has a live value, split into left (n + 1) / 2 and right.
    static std::pair<std::vector<MinMaxRow>, std::vector<MinMaxRow>> visibleColumns(const MeterValues& values);
    // The time line of an extreme: the time with seconds today, else "dd.MM.yyyy, HH:mm"; " " without.
    static std::string timeText(std::optional<Clock::WallTime> date, Clock::WallTime now);
    static std::string sourceText(const DeviceMonitor& monitor, MinMaxSource source);
    // The meter's memory can be cleared from the panel: Janitza-native, not demo, not read-only.
    static bool offersDeviceClear(const DeviceMonitor& monitor);
};

}  // namespace qv
