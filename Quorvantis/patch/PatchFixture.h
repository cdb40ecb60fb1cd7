#pragma once
// One patched lighting fixture and the settings of the whole patch, as the patch file holds them.
// Only what the power plan reads and writes is typed here; the highlight values and the channel
// layout are carried as their JSON text so that a patch file written by a fuller patch model
// reads back unchanged.
//
//   PatchFixture spot;                 // fresh id, universe 1, address 0, footprint 1
//   spot.distributor = "UV 1.2";
//   spot.breaker = "3";
//   spot.powerW = 2300;
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qv {

struct PatchFixture {
    std::string id;  // canonical upper-case UUID text
    std::string fixtureID, name, manufacturer, model, mode;
    std::int64_t universe = 1, address = 0, footprint = 1;
    std::string layer, position, fixtureClass;
    std::string distributor, plugbox, socket, breaker, phase;
    std::optional<double> powerW;
    std::string notes;
    std::string highlightJSON = "[]";  // list of {"offset","value"}
    std::optional<std::string> rdmUID;
    bool footprintEstimated = false;
    std::string channelsJSON = "[]";  // list of {"attr","offsets","sets"}
    std::string gdtfFile;

    // The channels of one universe; a footprint read from a file is kept within 0 and this.
    static constexpr std::int64_t maxFootprint = 512;

    PatchFixture();
    bool operator==(const PatchFixture&) const = default;

    static nlohmann::json toJSON(const PatchFixture& fixture);
    // Tolerant: a missing or wrong member keeps its default; none only for a value that is no object.
    static std::optional<PatchFixture> fromJSON(const nlohmann::json& json);
};

struct PatchSettings {
    std::int64_t artNetOffset = 0;
    double breakerAmps = 16;  // rating of one circuit
    double voltage = 230;     // phase voltage, turns watts into amperes
    std::map<std::string, std::string> distributorDevices;  // distributor name -> meter id
    std::map<std::string, std::string> distributorSites;    // distributor name -> site id

    bool operator==(const PatchSettings&) const = default;

    static nlohmann::json toJSON(const PatchSettings& settings);
    // A voltage or breaker rating of 0 or less, or not finite, would make every current meaningless
    // (a division by zero): it is refused and the default stays.
    static PatchSettings fromJSON(const nlohmann::json& json);
};

}  // namespace qv
