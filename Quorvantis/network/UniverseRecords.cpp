#include "Quorvantis/network/UniverseRecords.h"

#include "NetCore/lighting/ArtNet.h"
#include "platform/JSONFields.h"

#include <algorithm>
#include <array>

namespace qv {
namespace {

constexpr std::array<std::pair<NetProtocol, std::string_view>, 3> protocolTable{{
    {NetProtocol::sacn, "sACN"}, {NetProtocol::artnet, "Art-Net"}, {NetProtocol::manet2, "MA-Net2"}}};

constexpr auto active = std::chrono::seconds(3);

const JSONFields<UniverseKey>& keyFields() {
    constexpr auto R = JSONFieldRule::required;
    static const JSONFields<UniverseKey> fields{
        {"proto", &UniverseKey::proto, JSONEnum<NetProtocol>(protocolTable), R},
        {"number", &UniverseKey::number, R},
    };
    return fields;
}

JSONFields<SourceState> sourceFields(JSONDate date) {
    constexpr auto R = JSONFieldRule::required;
    return {
        {"id", &SourceState::id, R},
        {"name", &SourceState::name, R},
        {"ip", &SourceState::ip, R},
        {"priority", &SourceState::priority, JSONFieldRule::strict},
        {"fps", &SourceState::fps, R},
        {"lastSeen", &SourceState::lastSeen, date, R},
        {"interface", &SourceState::interface, R},
        {"terminated", &SourceState::terminated, R},
        {"outsideSession", &SourceState::outsideSession, R},
    };
}

JSONFields<UniverseState> universeFields(JSONDate date) {
    constexpr auto R = JSONFieldRule::required;
    return {
        {"key", &UniverseState::key, keyFields(), R},
        {"sources", &UniverseState::sources, fieldsForDates<sourceFields>(date.form), R},
        {"receivers", &UniverseState::receivers, R},
        {"nonZero", &UniverseState::nonZero, R},
        {"builtAt", &UniverseState::builtAt, date, R},
    };
}

}  // namespace

std::string_view rawValue(NetProtocol protocol) {
    for (const auto& [p, name] : protocolTable)
        if (p == protocol) return name;
    return {};
}

std::optional<NetProtocol> netProtocol(std::string_view raw) {
    for (const auto& [p, name] : protocolTable)
        if (name == raw) return p;
    return std::nullopt;
}

std::string_view rawValue(LightProtocol protocol) {
    switch (protocol) {
        case LightProtocol::artnet: return "Art-Net";
        case LightProtocol::sacn: return "sACN";
        case LightProtocol::manet: return "MA-Net";
    }
    return {};
}

std::strong_ordering UniverseKey::operator<=>(const UniverseKey& other) const {
    if (proto != other.proto) return rawValue(proto) < rawValue(other.proto) ? std::strong_ordering::less
                                                                             : std::strong_ordering::greater;
    return number <=> other.number;
}

std::string UniverseKey::label() const {
    if (proto == NetProtocol::artnet) return std::to_string(number) + " (" + ArtNet::label(number) + ")";
    return std::to_string(number);
}

std::vector<SourceState> UniverseState::activeSources() const {
    std::vector<SourceState> result;
    for (const auto& source : sources)
        if (builtAt - source.lastSeen < active && !source.terminated) result.push_back(source);
    return result;
}

bool UniverseState::hasConflict() const {
    if (key.proto == NetProtocol::manet2) return false;
    std::vector<SourceState> senders;
    for (auto& source : activeSources())
        if (!source.outsideSession) senders.push_back(std::move(source));
    if (senders.size() < 2) return false;
    if (key.proto == NetProtocol::artnet) return true;
    int top = 0;
    bool any = false;
    for (const auto& s : senders)
        if (s.priority) {
            top = any ? std::max(top, *s.priority) : *s.priority;
            any = true;
        }
    const auto atTop = std::count_if(senders.begin(), senders.end(),
                                     [top](const SourceState& s) { return s.priority.value_or(0) == top; });
    return atTop >= 2;
}

nlohmann::ordered_json toJSON(const UniverseKey& key) { return keyFields().write(key); }

nlohmann::ordered_json toJSON(const SourceState& source, JSONDateForm dates) {
    return fieldsForDates<sourceFields>(dates).write(source);
}

nlohmann::ordered_json toJSON(const UniverseState& universe, JSONDateForm dates) {
    return fieldsForDates<universeFields>(dates).write(universe);
}

std::optional<UniverseKey> universeKeyFromJSON(const nlohmann::json& json) { return keyFields().read(json); }

std::optional<SourceState> sourceStateFromJSON(const nlohmann::json& json, JSONDateForm dates) {
    return fieldsForDates<sourceFields>(dates).read(json);
}

std::optional<UniverseState> universeStateFromJSON(const nlohmann::json& json, JSONDateForm dates) {
    return fieldsForDates<universeFields>(dates).read(json);
}

}  // namespace qv
