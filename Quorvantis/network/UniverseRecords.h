#pragma once
// The DMX universes the network monitor sees: a universe named by protocol and number
// (UniverseKey), one universe as built by a packet refresh (UniverseState) and one of its senders
// (SourceState). Plain values; their JSON forms travel to clients.
//
//   UniverseState u = ...;
//   if (u.hasConflict()) warn(u.key.label());    // e.g. "1 (0:0:1)" for Art-Net 1
#include "platform/Clock.h"
#include "platform/JSONDateForm.h"

#include <compare>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The protocol of a universe. Ordered by raw text: Art-Net < MA-Net2 < sACN.
enum class NetProtocol { sacn, artnet, manet2 };
std::string_view rawValue(NetProtocol protocol);  // "sACN", "Art-Net", "MA-Net2"
std::optional<NetProtocol> netProtocol(std::string_view raw);

// The lighting protocols whose reception can be limited to chosen adapters.
enum class LightProtocol { artnet, sacn, manet };
std::string_view rawValue(LightProtocol protocol);  // "Art-Net", "sACN", "MA-Net"
inline constexpr LightProtocol allLightProtocols[] = {LightProtocol::artnet, LightProtocol::sacn,
                                                      LightProtocol::manet};

struct UniverseKey {
    NetProtocol proto = NetProtocol::sacn;
    int number = 0;

    bool operator==(const UniverseKey&) const = default;
    std::strong_ordering operator<=>(const UniverseKey& other) const;

    // Art-Net: "291 (1:2:3)"; the others: the number alone.
    std::string label() const;
};

struct SourceState {
    std::string id;  // Art-Net: the address; sACN: the CID text; MA-Net2: the accumulator's key
    std::string name;
    std::string ip;
    std::optional<int> priority;
    double fps = 0;
    Clock::WallTime lastSeen;
    std::string interface;
    bool terminated = false;
    bool outsideSession = false;

    bool operator==(const SourceState&) const = default;
};

struct UniverseState {
    UniverseKey key;
    std::vector<SourceState> sources;
    std::vector<std::string> receivers;
    int nonZero = 0;
    Clock::WallTime builtAt;

    bool operator==(const UniverseState&) const = default;

    // Senders heard less than 3 s before builtAt and not terminated, in list order.
    std::vector<SourceState> activeSources() const;
    // Two or more active senders inside the session: Art-Net always, sACN at the same top
    // priority (none counts as 0), MA-Net2 never.
    bool hasConflict() const;
};

// JSON forms: every key written in field order ("priority" only when set); reading needs every
// key but "priority", else none.
nlohmann::ordered_json toJSON(const UniverseKey& key);
nlohmann::ordered_json toJSON(const SourceState& source, JSONDateForm dates = JSONDateForm::referenceSeconds);
nlohmann::ordered_json toJSON(const UniverseState& universe, JSONDateForm dates = JSONDateForm::referenceSeconds);
std::optional<UniverseKey> universeKeyFromJSON(const nlohmann::json& json);
std::optional<SourceState> sourceStateFromJSON(const nlohmann::json& json,
                                               JSONDateForm dates = JSONDateForm::referenceSeconds);
std::optional<UniverseState> universeStateFromJSON(const nlohmann::json& json,
                                                   JSONDateForm dates = JSONDateForm::referenceSeconds);

}  // namespace qv

template <>
struct std::hash<qv::UniverseKey> {
    std::size_t operator()(const qv::UniverseKey& key) const noexcept {
        return (static_cast<std::size_t>(key.proto) << 20) ^ static_cast<std::size_t>(key.number);
    }
};
