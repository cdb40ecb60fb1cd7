#pragma once
// The DMX test output of a server as its clients see it (mirrored as "dmx"): its mode, settings,
// positions and why it may be blocked; never channel values. Both sets are written sorted, so an
// unchanged output always gives the same bytes. fromJSON throws RemoteDecodingError when a
// required key is missing or of the wrong type, when "proto" is neither "Art-Net" nor "sACN", or
// when a "raw" mode lacks a key or its value is no whole number from 0 to 255. A mode "kind" it
// does not know reads as off.
//
//   DMXOutputRemoteState s;                                   // the output's starting values
//   s.mode = DMXOutputMode{DMXOutputMode::Kind::raw, {}, 1, 10, 255};
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

namespace qv {

struct DMXOutputMode {
    enum class Kind { off, fixtures, raw, all, chase, testCue };
    Kind kind = Kind::off;
    std::set<std::string> fixtures;  // "fixtures": fixture ids, upper-case UUID text
    int universe = 0;                // "raw"
    int channel = 0;
    int value = 0;

    bool operator==(const DMXOutputMode&) const = default;
    nlohmann::json toJSON() const;
    static DMXOutputMode fromJSON(const nlohmann::json& json);  // throws RemoteDecodingError
};

struct DMXOutputRemoteState {
    DMXOutputMode mode;
    double level = 1.0;
    std::string proto = "Art-Net";  // or "sACN"
    double sacnPriority = 100.0;
    double chaseStep = 1.0;
    std::set<int> universeFilter;  // empty: no limit
    long long chaseIndex = 0;
    double testStep = 3.0;
    double testColorPeriod = 0.5;
    bool testMove = true;
    long long testIndex = 0;
    std::optional<std::string> blockedBy;
    std::optional<std::string> currentFixtureID;

    bool operator==(const DMXOutputRemoteState&) const = default;
    nlohmann::json toJSON() const;
    static std::optional<DMXOutputRemoteState> fromJSON(const nlohmann::json& json);
};

}  // namespace qv
