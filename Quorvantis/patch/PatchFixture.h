#pragma once
// One patched lighting fixture and the settings of the whole patch, as the patch file holds them.
// A fixture made without arguments has every default (a fresh id, universe 1, not addressed,
// footprint 1); producers start from it and set fields.
//
//   PatchFixture spot;
//   spot.distributor = "UV 1.2";
//   spot.highlight = {{1, 255}};        // channel 1 of the fixture at full
//   spot.powerW = 2300;
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct PatchFixture {
    // One DMX value of the fixture: `offset` 1 is its first channel.
    struct DMXValue {
        std::int64_t offset = 1;
        std::uint8_t value = 0;
        bool operator==(const DMXValue&) const = default;
    };
    // A named value of a channel (a channel set or a wheel slot).
    struct NamedValue {
        std::string name;
        std::uint8_t value = 0;
        bool operator==(const NamedValue&) const = default;
    };
    // One logical channel of the mode: its attribute and its channels, coarse first.
    struct DMXChannel {
        std::string attr;
        std::vector<std::int64_t> offsets;
        std::vector<NamedValue> sets;
        bool operator==(const DMXChannel&) const = default;
    };

    std::string id;  // canonical upper-case UUID text
    std::string fixtureID, name, manufacturer, model, mode;
    std::int64_t universe = 1, address = 0, footprint = 1;
    std::string layer, position, fixtureClass;
    std::string distributor, plugbox, socket, breaker, phase;
    std::optional<double> powerW;
    std::string notes;
    std::vector<DMXValue> highlight;  // the values that make the fixture shine at full
    std::optional<std::string> rdmUID;
    bool footprintEstimated = false;
    std::vector<DMXChannel> channels;  // the channel layout of the mode
    std::string gdtfFile;

    // The channels of one universe; a footprint read from a file is kept within 0 and this.
    static constexpr std::int64_t maxFootprint = 512;

    PatchFixture();
    bool operator==(const PatchFixture&) const = default;

    static nlohmann::json toJSON(const PatchFixture& fixture);
    // Tolerant: a missing or wrong member keeps its default (the id a fresh one); none only for a
    // value that is no object. `highlight` and `channels` read whole or not at all: one faulty
    // element leaves the list empty.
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
