#include "Quorvantis/dmx/DMXPayloads.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteRecordReader.h"

namespace qv {

DMXSettings DMXSettings::read(const RemoteRecordReader& r) {
    DMXSettings s;
    s.level = r.number("level");
    s.proto = r.text("proto");
    if (s.proto != "Art-Net" && s.proto != "sACN") r.fail("proto");
    s.sacnPriority = r.number("sacnPriority");
    s.chaseStep = r.number("chaseStep");
    for (const auto& universe : r.array("universeFilter")) {
        if (!universe.is_number_integer()) r.fail("universeFilter");
        s.universeFilter.insert(universe.get<int>());
    }
    s.testStep = r.number("testStep");
    s.testColorPeriod = r.number("testColorPeriod");
    s.testMove = r.flag("testMove");
    return s;
}

nlohmann::json DMXSettings::toJSON() const {
    return {{"level", level},       {"proto", proto},       {"sacnPriority", sacnPriority},
            {"chaseStep", chaseStep}, {"universeFilter", universeFilter}, {"testStep", testStep},
            {"testColorPeriod", testColorPeriod}, {"testMove", testMove}};
}
std::optional<DMXSettings> DMXSettings::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] { return read(RemoteRecordReader(json, "DMX-Einstellungen")); });
}

nlohmann::json DMXStart::toJSON() const {
    return {{"mode", mode.toJSON()}, {"settings", settings.toJSON()}, {"confirm", confirm}};
}
std::optional<DMXStart> DMXStart::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "DMX-Start");
        return DMXStart{DMXOutputMode::fromJSON(r.object("mode")), DMXSettings::read(RemoteRecordReader(r.object("settings"), "DMX-Einstellungen")), r.flag("confirm")};
    });
}

nlohmann::json DMXStartResult::toJSON() const {
    nlohmann::json json = {{"ok", ok()}};
    if (blockedBy) json["blockedBy"] = *blockedBy;
    return json;
}
std::optional<DMXStartResult> DMXStartResult::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] {
        const RemoteRecordReader r(json, "DMX-Start");
        r.flag("ok");  // follows from "blockedBy", but must be there
        return DMXStartResult{r.optionalText("blockedBy")};
    });
}

nlohmann::json DMXSkip::toJSON() const { return {{"delta", delta}}; }
std::optional<DMXSkip> DMXSkip::fromJSON(const nlohmann::json& json) {
    return readOrNone([&] { return DMXSkip{RemoteRecordReader(json, "DMX-Schritt").integer("delta")}; });
}

}  // namespace qv
