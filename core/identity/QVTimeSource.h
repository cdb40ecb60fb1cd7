#pragma once
// The trusted clock of a server without a battery-backed clock: a hard floor below which the true
// time cannot lie (the last trusted time plus the run time counted since, kept across restarts in
// an anchor file), and the one guarded path by which a paired client may set the system clock.
//
//   QVTimeSource source(buildDate, dataFolder / "uhr-anker.json");
//   source.onChange = [&guard](double seconds) { guard.clockChanged(seconds); };
//   source.tick();                                         // from time to time
//   if (auto change = source.fromClient(clientTime, "10.0.0.5")) ...
//
// A paired client may set any time from 120 s below the hard floor up to the plausible end
// (floor + 20 years); a time more than a day past the hard floor is taken with a warning. (A
// server that lay unused for longer than a day after its floor must still accept the true time.)
// Setting the system clock reaches far beyond this program, so a client's time is taken only
// while `clientSetRefusal` gives no reason against it; out of the box it always has one, and only
// the owner of a real server opens it (see TrustServices). Every change and every refusal of a
// client's time is logged.
// An anchor file that cannot be read is kept aside as "<file>.defekt" (with a line on stderr).
// Run time counts from CLOCK_BOOTTIME. Log lines go to standard output. Any thread.
#include "platform/Clock.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qv {

class QVTimeSource {
public:
    struct Source {
        std::string rawValue;
        std::string display;
        static Source client() { return {"client", "gekoppelter Client"}; }
        bool operator==(const Source&) const = default;
    };

    struct Change {
        Clock::WallTime from;
        Clock::WallTime to;
        Source source;
        std::string detail;
        std::optional<std::string> warning;
        bool operator==(const Change&) const = default;
        // Times as seconds since 1970 (the wire form of this subsystem).
        nlohmann::json json() const;
    };

    static constexpr double threshold = 120;
    static constexpr double forwardSlack = 86'400;
    static constexpr double plausibleSpan = 630'720'000;
    static constexpr double anchorWriteInterval = 600;

    // `uptime` is the run-time source from the start (default: CLOCK_BOOTTIME).
    QVTimeSource(Clock::WallTime floor, std::optional<std::filesystem::path> anchorFile,
                 std::function<double()> uptime = nullptr);

    // Replaceable before the object is shared (tests).
    std::function<bool()> isSynchronized;
    std::function<bool(Clock::WallTime)> apply;
    std::function<Clock::WallTime()> now;
    std::function<double()> uptime;
    std::function<void(const std::string&)> log;
    std::function<void(double)> onChange;
    // Why a paired client may not set the clock now (a German reason for the log), or no value when
    // it may. Unset, it refuses.
    std::function<std::optional<std::string>()> clientSetRefusal;
    Clock::WallTime floor;

    Clock::WallTime hardFloor() const;
    void tick();
    void reset();
    std::pair<Clock::WallTime, Clock::WallTime> clientRange() const;
    std::optional<Change> fromClient(Clock::WallTime time, const std::string& detail);
    std::optional<Change> last() const;

    // Internet date-time in UTC without fraction, e.g. 2026-01-01T00:00:00Z.
    static std::string isoText(Clock::WallTime time);

private:
    std::optional<Change> set(Clock::WallTime newTime, Clock::WallTime old, const Source& source, const std::string& detail);
    Clock::WallTime hardFloorLocked() const;
    double runtimeLocked() const;
    void setHard(Clock::WallTime time);
    void persist();

    mutable std::mutex lock_;
    std::optional<std::filesystem::path> anchorFile_;
    std::optional<Change> last_;
    Clock::WallTime hardTime_;
    double runtimeBase_ = 0;
    double uptimeBase_ = 0;
    double savedRuntime_ = 0;
};

}  // namespace qv
