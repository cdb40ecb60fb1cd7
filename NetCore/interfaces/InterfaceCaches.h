#pragma once
// The process-wide caches of hardware port names, VLANs and MAC addresses, and where they read
// from. Each cache has its own lock; no operation holds two of them, and no lock is held while
// the system is read.
#include <chrono>
#include <functional>
#include <string>

namespace qv {

class InterfaceCaches {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;

    // Port names and VLANs are read again once their table is this old.
    static constexpr std::chrono::seconds maxAge{30};

    struct Sources {
        std::string sysClassNet = "/sys/class/net";
        std::string vlanConfig = "/proc/net/vlan/config";
    };
    static Sources sources();
    static TimePoint now();

    // For tests: another device tree / VLAN file, another clock (an empty one restores the steady
    // clock), or empty caches. Changing sources or clock empties all three caches.
    static void useSourcesForTesting(Sources sources);
    static void useClockForTesting(Clock clock);
    static void clearForTesting();
};

}  // namespace qv
