#pragma once
// The connection state of one meter: idle (not connected), connecting (started, no cycle finished),
// online (the last cycle was good) or error with the failure's German text.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace qv {

struct MeterStatus {
    enum class State { idle, connecting, online, error };

    State state = State::idle;
    std::string message;  // the error's text; empty for the other states

    static MeterStatus idle() { return {}; }
    static MeterStatus connecting() { return {State::connecting, {}}; }
    static MeterStatus online() { return {State::online, {}}; }
    static MeterStatus error(std::string text) { return {State::error, std::move(text)}; }

    bool isError() const { return state == State::error; }

    // Cases compared by case, errors also by their texts.
    friend bool operator==(const MeterStatus& a, const MeterStatus& b) {
        return a.state == b.state && (a.state != State::error || a.message == b.message);
    }

    // "idle", "connecting", "online", "error".
    static std::string_view caseName(State state);

    // {"state": case name}, and for an error also "message".
    nlohmann::json toJSON() const;
    // "state" must be a text: "connecting", "online", "error" (with an optional "message") give those
    // states, any other text idle. Throws std::invalid_argument when "state" is missing or no text.
    static MeterStatus fromJSON(const nlohmann::json& json);
};

}  // namespace qv
