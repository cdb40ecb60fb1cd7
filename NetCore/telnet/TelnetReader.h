#pragma once
// A read-only telnet line reader: keeps one TCP connection to a console (for example its System
// Monitor on port 30001), turns what arrives into text lines and reconnects after failures with a
// growing pause. It never sends a single byte, not even answers to telnet option requests.
//
// The connection runs on the reader's own serial queue "telnet." + host; onLine and onState are
// called on that queue, so callers hand results to the main queue themselves. The pause before a
// reconnect is a timer of qv::mainQueue() on the time of qv::clock(): 5 s after the first failure,
// doubled after each further failure up to 300 s, back to 5 s once a connection was ready.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/Clock.h"

namespace qv {

class TelnetReader {
public:
    // The connection state. In JSON an object with the one key "idle", "connecting" or
    // "connected", each holding an empty object, or "waiting" holding {"_0": reason}.
    struct State {
        enum class Kind { idle, connecting, connected, waiting };
        Kind kind = Kind::idle;
        std::string reason;  // only for `waiting`: why the last connection failed or ended

        static State idle() { return {Kind::idle, {}}; }
        static State connecting() { return {Kind::connecting, {}}; }
        static State connected() { return {Kind::connected, {}}; }
        static State waiting(std::string reason) { return {Kind::waiting, std::move(reason)}; }

        bool operator==(const State&) const = default;

        nlohmann::json toJSON() const;
        // Nothing unless the value is an object with exactly one of the four keys (and, for
        // "waiting", a text under "_0").
        static std::optional<State> fromJSON(const nlohmann::json& value);
    };

    using LineHandler = std::function<void(const std::string& text, Clock::WallTime receivedAt)>;
    using StateHandler = std::function<void(const State& state)>;

    static constexpr std::size_t readSize = 65536;
    static constexpr std::chrono::seconds connectTimeout{5};
    static constexpr std::chrono::seconds keepAliveIdle{30};
    static constexpr std::chrono::seconds firstRetryDelay{5};
    static constexpr std::chrono::seconds longestRetryDelay{300};
    // Text of the waiting state after the console closed the connection.
    static constexpr const char* closedText = "Verbindung beendet";

    // Creates the reader stopped; nothing touches the network before start(). The host is a
    // dotted IPv4 address (anything else fails each attempt with "ungültige Adresse ...").
    TelnetReader(std::string host, std::uint16_t port, LineHandler onLine, StateHandler onState);
    // Closes the connection and cancels a pending reconnect without reporting a state. Safe from
    // the reader's own callbacks, but not from inside a feed() that the caller made itself.
    ~TelnetReader();
    TelnetReader(const TelnetReader&) = delete;
    TelnetReader& operator=(const TelnetReader&) = delete;

    const std::string& host() const;
    std::uint16_t port() const;
    // "telnet." followed by the host.
    const std::string& queueLabel() const;

    // On the reader's queue: clears the stopped flag and connects (reports `connecting`, then
    // `connected` or `waiting`). Does nothing while a connection or a reconnect is under way.
    void start();
    // On the reader's queue: sets the stopped flag, closes the connection, cancels a pending
    // reconnect and reports `idle`. An attempt that is still connecting is abandoned at once.
    void stop();

    // Takes received bytes and the time they arrived: cleans them and hands each completed line
    // to onLine (see TelnetLineCleaner). The reader calls it on its queue for what it receives;
    // call it yourself only on a reader that is not started, one thread at a time.
    void feed(std::span<const std::uint8_t> bytes, Clock::WallTime receivedAt);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// nlohmann-json conversions of the state (from_json throws nlohmann::json::type_error when the
// value is no state), so the state can sit in mirrored records.
void to_json(nlohmann::json& json, const TelnetReader::State& state);
void from_json(const nlohmann::json& json, TelnetReader::State& state);

}  // namespace qv
