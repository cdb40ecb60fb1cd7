#include "core/meterweb/DeviceSession.h"

#include <algorithm>
#include <optional>

namespace qv {

std::vector<DeviceSession> DeviceSession::detect(const std::vector<RecordPoint>& points, double gap) {
    std::vector<DeviceSession> sessions;
    if (points.empty()) return sessions;

    std::optional<double> baseline;      // where the open span's energy counts from
    std::optional<double> lastInSpan;    // the open span's last reading
    std::optional<double> lastReading;   // the last reading of any span so far
    Clock::WallTime spanStart = points.front().time;

    auto take = [&](const RecordPoint& point) {
        if (!point.hasValue()) return;  // a gap marker, not a reading
        if (!baseline) baseline = point.value;
        lastInSpan = point.value;
        lastReading = point.value;
    };
    auto close = [&](Clock::WallTime end) {
        double energy = 0;
        if (baseline && lastInSpan) energy = std::max(*lastInSpan - *baseline, 0.0);
        sessions.push_back({spanStart, end, energy});
    };

    take(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double pause = std::chrono::duration<double>(points[i].time - points[i - 1].time).count();
        if (pause > gap) {
            close(points[i - 1].time);
            // Consumption during the pause counts to the next span.
            spanStart = points[i].time;
            baseline = lastReading;
            lastInSpan.reset();
        }
        take(points[i]);
    }
    close(points.back().time);
    return sessions;
}

}  // namespace qv
