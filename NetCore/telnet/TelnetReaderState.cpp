// JSON form of the telnet reader's state, as the console mirror carries it.
#include "NetCore/telnet/TelnetReader.h"

#include <nlohmann/json.hpp>

namespace qv {

namespace {

const char* keyOf(TelnetReader::State::Kind kind) {
    switch (kind) {
        case TelnetReader::State::Kind::idle: return "idle";
        case TelnetReader::State::Kind::connecting: return "connecting";
        case TelnetReader::State::Kind::connected: return "connected";
        case TelnetReader::State::Kind::waiting: return "waiting";
    }
    return "idle";
}

}  // namespace

nlohmann::json TelnetReader::State::toJSON() const {
    nlohmann::json inner = nlohmann::json::object();
    if (kind == Kind::waiting) inner["_0"] = reason;
    nlohmann::json value = nlohmann::json::object();
    value[keyOf(kind)] = std::move(inner);
    return value;
}

std::optional<TelnetReader::State> TelnetReader::State::fromJSON(const nlohmann::json& value) {
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    const auto entry = value.begin();
    const std::string& key = entry.key();
    const nlohmann::json& inner = entry.value();
    if (!inner.is_object()) return std::nullopt;
    if (key == "idle") return idle();
    if (key == "connecting") return connecting();
    if (key == "connected") return connected();
    if (key == "waiting") {
        const auto reason = inner.find("_0");
        if (reason == inner.end() || !reason->is_string()) return std::nullopt;
        return waiting(reason->get<std::string>());
    }
    return std::nullopt;
}

void to_json(nlohmann::json& json, const TelnetReader::State& state) { json = state.toJSON(); }

void from_json(const nlohmann::json& json, TelnetReader::State& state) {
    const auto decoded = TelnetReader::State::fromJSON(json);
    if (!decoded) throw nlohmann::json::type_error::create(302, "kein Verbindungszustand", &json);
    state = *decoded;
}

}  // namespace qv
