#include "Quorvantis/selftests/ViewAndTemperatureChecks.h"

#include "NetCore/snmpdevices/SwitchStatus.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/UIThrottle.h"
#include "platform/Clock.h"

#include <chrono>
#include <map>

namespace qv {
namespace {

DeviceState viewCheckState(bool online, std::optional<double> latency, std::optional<Clock::WallTime> lastSeen, int failures) {
    DeviceState s;
    s.online = online;
    s.latency = latency;
    s.lastSeen = lastSeen;
    s.failures = failures;
    return s;
}

Clock::WallTime viewCheckAfter(Clock::WallTime t, double seconds) {
    return t + std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

void ViewAndTemperatureChecks::run(const Check& check) {
    const std::string a = UUIDText::random(), b = UUIDText::random();
    const auto now = clock().now();
    const DeviceState s1 = viewCheckState(true, 0.002, std::nullopt, 0);
    const DeviceState s2 = viewCheckState(true, std::nullopt, std::nullopt, 0);
    const DeviceState s1Later = viewCheckState(true, 0.009, now, 0);
    const DeviceState s2Offline = viewCheckState(false, std::nullopt, std::nullopt, 3);
    using Table = std::map<std::string, DeviceState>;
    const auto signature = [](const Table& t) { return NetworkMonitor::uiSignature(t); };
    check(signature({{a, s1}, {b, s2}}) == signature({{b, s2}, {a, s1Later}}),
          "Oberfläche: neue Antwortzeit allein zeichnet nicht sofort neu");
    check(signature({{a, s1}, {b, s2Offline}}) != signature({{a, s1}, {b, s2}}) &&
              signature({{a, s1}}) != signature({{a, s1}, {b, s2}}),
          "Oberfläche: offline oder Gerät weg zeichnet sofort neu");

    int refreshes = 0;
    bool throttled = true;
    {
        UIThrottle throttle(5.0, [&] { ++refreshes; });
        throttle.note("states", 1, now);
        throttle.note("states", 1, viewCheckAfter(now, 1));
        throttle.note("states", 1, viewCheckAfter(now, 4));
        throttled = throttled && refreshes == 1;
        throttle.note("states", 2, viewCheckAfter(now, 4.1));
        throttled = throttled && refreshes == 2;
        throttle.note("states", 3, viewCheckAfter(now, 4.2));
        throttled = throttled && refreshes == 2;
        throttle.note("states", 3, viewCheckAfter(now, 10));
        throttled = throttled && refreshes == 3;
    }
    check(throttled, "Oberfläche: gleiche Signatur innerhalb 5 s zeichnet nicht neu, neue Signatur sofort (Häufung in "
                     "0,25 s zusammen), Messwerte spätestens nach 5 s");

    using Limits = SwitchStatus::TempLimits;
    const auto limits = [](const std::string& name, bool computer) { return SwitchStatus::tempLimits(name, 70, computer); };
    check(limits("CPU", true) == Limits{85, 95} && limits("CPU-Kern 3", true).warn == 85, "Temperatur: CPU 85/95 °C");
    check(limits("SSD", true) == Limits{75, 85} && limits("Sensor 1", true).warn == 75, "Temperatur: SSD/NVMe-Fühler 75/85 °C");
    check(limits("Mainboard", true) == Limits{70, 80} && limits("Sensor 1", false) == Limits{70, 80},
          "Temperatur: Mainboard und Switche nach Einstellung");
}

}  // namespace qv
