#include "Quorvantis/dmx/DMXOutputRemoteState.h"

#include <array>
#include <utility>

#include "Quorvantis/remote/RemoteRecordReader.h"

namespace qv {
namespace {

constexpr std::array<std::pair<DMXOutputMode::Kind, const char*>, 6> dmxModeKindNames{{
    {DMXOutputMode::Kind::off, "off"},
    {DMXOutputMode::Kind::fixtures, "fixtures"},
    {DMXOutputMode::Kind::raw, "raw"},
    {DMXOutputMode::Kind::all, "all"},
    {DMXOutputMode::Kind::chase, "chase"},
    {DMXOutputMode::Kind::testCue, "testCue"},
}};

int dmxWholeNumber(const RemoteRecordReader& r, const char* key, long long low, long long high) {
    const long long value = r.integer(key);
    if (value < low || value > high) r.fail(key);
    return static_cast<int>(value);
}

}  // namespace

nlohmann::json DMXOutputMode::toJSON() const {
    const char* name = "off";
    for (const auto& [k, text] : dmxModeKindNames)
        if (k == kind) name = text;
    nlohmann::json json = {{"kind", name}};
    if (kind == Kind::fixtures) json["fixtures"] = fixtures;  // a std::set: ascending
    if (kind == Kind::raw) {
        json["universe"] = universe;
        json["channel"] = channel;
        json["value"] = value;
    }
    return json;
}

DMXOutputMode DMXOutputMode::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "DMX-Testausgabe, Modus");
    DMXOutputMode mode;
    const std::string name = r.text("kind");
    for (const auto& [k, text] : dmxModeKindNames)
        if (name == text) mode.kind = k;
    if (mode.kind == Kind::fixtures) {
        for (const auto& id : r.array("fixtures")) {
            if (!id.is_string()) r.fail("fixtures");
            mode.fixtures.insert(id.get<std::string>());
        }
    } else if (mode.kind == Kind::raw) {
        mode.universe = dmxWholeNumber(r, "universe", 0, 1 << 30);
        mode.channel = dmxWholeNumber(r, "channel", 0, 1 << 30);
        mode.value = dmxWholeNumber(r, "value", 0, 255);
    }
    return mode;
}

nlohmann::json DMXOutputRemoteState::toJSON() const {
    nlohmann::json json = {{"mode", mode.toJSON()},
                           {"level", level},
                           {"proto", proto},
                           {"sacnPriority", sacnPriority},
                           {"chaseStep", chaseStep},
                           {"universeFilter", universeFilter},
                           {"chaseIndex", chaseIndex},
                           {"testStep", testStep},
                           {"testColorPeriod", testColorPeriod},
                           {"testMove", testMove},
                           {"testIndex", testIndex}};
    if (blockedBy) json["blockedBy"] = *blockedBy;
    if (currentFixtureID) json["currentFixtureID"] = *currentFixtureID;
    return json;
}

std::optional<DMXOutputRemoteState> DMXOutputRemoteState::fromJSON(const nlohmann::json& json) {
    const RemoteRecordReader r(json, "DMX-Testausgabe");
    DMXOutputRemoteState s;
    s.mode = DMXOutputMode::fromJSON(r.object("mode"));
    s.level = r.number("level");
    s.proto = r.text("proto");
    if (s.proto != "Art-Net" && s.proto != "sACN") r.fail("proto");
    s.sacnPriority = r.number("sacnPriority");
    s.chaseStep = r.number("chaseStep");
    for (const auto& universe : r.array("universeFilter")) {
        if (!universe.is_number_integer()) r.fail("universeFilter");
        s.universeFilter.insert(universe.get<int>());
    }
    s.chaseIndex = r.integer("chaseIndex");
    s.testStep = r.number("testStep");
    s.testColorPeriod = r.number("testColorPeriod");
    s.testMove = r.flag("testMove");
    s.testIndex = r.integer("testIndex");
    s.blockedBy = r.optionalText("blockedBy");
    s.currentFixtureID = r.optionalText("currentFixtureID");
    return s;
}

}  // namespace qv
