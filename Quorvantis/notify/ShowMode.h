#pragma once
// Show mode: a period with a fixed end during which this machine stays silent. Messages that would
// have become system notifications are held instead; push messages go on as usual, and alarm
// sounds are not played. Main queue only.
//
// This holds the period and the held messages; starting and ending a period (with its log lines,
// its end check and its mirror) set them through setPeriod().
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/notify/NoticeLevel.h"
#include "platform/Clock.h"

namespace qv {

struct HeldMessage {
    Clock::WallTime date{};
    std::string title;
    std::string text;
    std::optional<std::string> level;  // raw value of a NoticeLevel

    bool operator==(const HeldMessage&) const = default;
};

class ShowMode {
public:
    static constexpr std::size_t heldCapacity = 500;

    static ShowMode& shared();

    std::optional<Clock::WallTime> until() const { return until_; }
    std::optional<Clock::WallTime> since() const { return since_; }
    const std::vector<HeldMessage>& held() const { return held_; }

    // True while `until` is set and lies after the current time of qv::clock().
    bool active() const;

    // While active: keeps the message (newest 500) and answers true; the caller then shows no
    // system notification. Otherwise stores nothing and answers false.
    bool hold(const std::string& title, const std::string& text, NoticeLevel level);

    // Sets the period; calls onChange. Starting a period also empties the held list (clearHeld).
    void setPeriod(std::optional<Clock::WallTime> until, std::optional<Clock::WallTime> since);
    void clearHeld();
    // Server: show mode from now for the hours, limited to 0 to 24 (anything not above 0, or not a
    // number, gives 0), with an empty held list; stop() ends it and empties the list.
    void start(double hours);
    void stop();
    // A client takes over the server's show mode: each of the three only when it differs; onChange
    // once when anything changed.
    void applyRemote(std::optional<Clock::WallTime> until, std::optional<Clock::WallTime> since,
                     std::vector<HeldMessage> held);

    std::function<void()> onChange;

private:
    std::optional<Clock::WallTime> until_;
    std::optional<Clock::WallTime> since_;
    std::vector<HeldMessage> held_;
};

}  // namespace qv
