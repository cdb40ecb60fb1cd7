#include "Quorvantis/ui/meters/MemoryWindowRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/foundation/ValueFormatter.h"

namespace qv::memorywindow {

namespace {

std::tm memoryWindowLocal(Clock::WallTime date) {
    const std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

double memoryWindowSeconds(Clock::WallTime from, Clock::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

MemoryPlaceholder unavailable(bool monitorGone, bool janitzaNative) {
    if (monitorGone || janitzaNative)
        return {"Nur über Ethernet verfügbar",
                "Der Gerätespeicher wird über die Weboberfläche des UMG 96RM-E gelesen. Stelle die Verbindung auf "
                "„Modbus TCP (Ethernet)“."};
    return {"Für dieses Gerät nicht verfügbar",
            "Den Aufzeichnungsspeicher kann das Tool nur bei Janitza-UMG-Geräten mit Ethernet auslesen."};
}

std::string durationText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "";
    const auto total = static_cast<long long>(seconds);
    long long big, small;
    const char *bigUnit, *smallUnit;
    if (total >= 86'400) {
        big = total / 86'400, small = (total % 86'400) / 3600;
        bigUnit = " T.", smallUnit = " Std.";
    } else {
        big = total / 3600, small = (total % 3600) / 60;
        bigUnit = " Std.", smallUnit = " Min.";
    }
    if (big == 0) return std::to_string(small) + smallUnit;
    if (small == 0) return std::to_string(big) + bigUnit;
    return std::to_string(big) + bigUnit + ", " + std::to_string(small) + smallUnit;
}

bool rangeValid(Clock::WallTime from, Clock::WallTime to) { return from < to; }

std::string rangeText(Clock::WallTime from, Clock::WallTime to) {
    if (!rangeValid(from, to)) return "„Von“ muss vor „Bis“ liegen.";
    return "Dauer: " + durationText(memoryWindowSeconds(from, to));
}

bool sessionSelected(const DeviceSession& session, Clock::WallTime from, Clock::WallTime to) {
    return !(from > session.start) && !(to < session.end) &&
           memoryWindowSeconds(from, to) < memoryWindowSeconds(session.start, session.end) + 3600;
}

bool sameLocalDay(Clock::WallTime a, Clock::WallTime b) {
    const auto x = memoryWindowLocal(a), y = memoryWindowLocal(b);
    return x.tm_year == y.tm_year && x.tm_yday == y.tm_yday;
}

int sessionListHeight(std::size_t rows) { return static_cast<int>(std::min<std::size_t>(rows * 42, 260)); }

bool downloadEnabled(std::size_t selected, Clock::WallTime from, Clock::WallTime to, bool scanning) {
    return selected > 0 && rangeValid(from, to) && !scanning;
}

std::string downloadLabel(std::size_t selected) { return "Laden (" + std::to_string(selected) + " Größen)"; }

std::string recordHeading(int record) {
    return "Aufzeichnung " + std::to_string(record) + (record == 0 ? " · Minutenwerte" : "");
}

std::optional<std::string> resolutionLine(double counterResolution) {
    if (!(counterResolution > 0)) return std::nullopt;
    return "Energie aus Zählerstand, Auflösung ±" + ValueFormatter::energy(counterResolution, "Wh") +
           " (Gerät liefert 6 Stellen).";
}

std::string exportFileName(const std::optional<std::string>& meterName, Clock::WallTime day) {
    const auto local = memoryWindowLocal(day);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return meterName.value_or("UMG") + " Speicher " + date + ".csv";
}

}  // namespace qv::memorywindow
