#include "Quorvantis/dmx/DMXOutputRemoteState.h"

#include <array>
#include <utility>

#include "Quorvantis/dmx/DMXPayloads.h"
#include "Quorvantis/base/RemoteRecordReader.h"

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
    auto settings = DMXSettings::read(r);  // the same keys as the "dmx.settings" record
    s.level = settings.level;
    s.proto = std::move(settings.proto);
    s.sacnPriority = settings.sacnPriority;
    s.chaseStep = settings.chaseStep;
    s.universeFilter = std::move(settings.universeFilter);
    s.testStep = settings.testStep;
    s.testColorPeriod = settings.testColorPeriod;
    s.testMove = settings.testMove;
    s.chaseIndex = r.integer("chaseIndex");
    s.testIndex = r.integer("testIndex");
    s.blockedBy = r.optionalText("blockedBy");
    s.currentFixtureID = r.optionalText("currentFixtureID");
    return s;
}

}  // namespace qv
