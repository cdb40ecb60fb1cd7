#include "Quorvantis/patch/PatchFixture.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/UUIDText.h"
#include "platform/JSONFields.h"

namespace qv {
namespace {

const JSONFields<PatchFixture>& patchFixtureFields() {
    static const JSONFields<PatchFixture> fields{
        {"fixtureID", &PatchFixture::fixtureID},
        {"name", &PatchFixture::name},
        {"manufacturer", &PatchFixture::manufacturer},
        {"model", &PatchFixture::model},
        {"mode", &PatchFixture::mode},
        {"universe", &PatchFixture::universe},
        {"address", &PatchFixture::address},
        {"footprint", &PatchFixture::footprint},
        {"layer", &PatchFixture::layer},
        {"position", &PatchFixture::position},
        {"fixtureClass", &PatchFixture::fixtureClass},
        {"distributor", &PatchFixture::distributor},
        {"plugbox", &PatchFixture::plugbox},
        {"socket", &PatchFixture::socket},
        {"breaker", &PatchFixture::breaker},
        {"phase", &PatchFixture::phase},
        {"powerW", &PatchFixture::powerW},
        {"notes", &PatchFixture::notes},
        {"rdmUID", &PatchFixture::rdmUID},
        {"footprintEstimated", &PatchFixture::footprintEstimated},
        {"gdtfFile", &PatchFixture::gdtfFile},
    };
    return fields;
}

std::map<std::string, std::string> patchUUIDMap(const nlohmann::json& json) {
    std::map<std::string, std::string> result;
    if (!json.is_object()) return result;
    for (const auto& [name, value] : json.items())
        if (value.is_string())
            if (auto id = UUIDText::canonical(value.get<std::string>())) result[name] = *id;
    return result;
}

std::string patchListText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? it->dump() : "[]";
}

}  // namespace

PatchFixture::PatchFixture() : id(UUIDText::random()) {}

nlohmann::json PatchFixture::toJSON(const PatchFixture& fixture) {
    auto json = patchFixtureFields().write<nlohmann::json>(fixture);
    json["id"] = fixture.id;
    json["highlight"] = nlohmann::json::parse(fixture.highlightJSON, nullptr, false);
    json["channels"] = nlohmann::json::parse(fixture.channelsJSON, nullptr, false);
    if (json["highlight"].is_discarded()) json["highlight"] = nlohmann::json::array();
    if (json["channels"].is_discarded()) json["channels"] = nlohmann::json::array();
    return json;
}

std::optional<PatchFixture> PatchFixture::fromJSON(const nlohmann::json& json) {
    auto fixture = patchFixtureFields().read(json);
    if (!fixture) return std::nullopt;
    if (const auto it = json.find("id"); it != json.end() && it->is_string())
        if (auto id = UUIDText::canonical(it->get<std::string>())) fixture->id = *id;
    fixture->highlightJSON = patchListText(json, "highlight");
    fixture->channelsJSON = patchListText(json, "channels");
    // No fixture holds more channels than a universe has: a huge footprint from a file would
    // overflow every range sum and build thousands of channel chips.
    fixture->footprint = std::clamp<std::int64_t>(fixture->footprint, 0, maxFootprint);
    return fixture;
}

nlohmann::json PatchSettings::toJSON(const PatchSettings& settings) {
    return {{"artNetOffset", settings.artNetOffset},
            {"breakerAmps", settings.breakerAmps},
            {"voltage", settings.voltage},
            {"distributorDevices", settings.distributorDevices},
            {"distributorSites", settings.distributorSites}};
}

PatchSettings PatchSettings::fromJSON(const nlohmann::json& json) {
    PatchSettings settings;
    if (!json.is_object()) return settings;
    const auto positive = [&](const char* key, double& into) {
        const auto it = json.find(key);
        if (it != json.end() && it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() > 0)
            into = it->get<double>();
    };
    if (const auto it = json.find("artNetOffset"); it != json.end() && it->is_number_integer())
        settings.artNetOffset = it->get<std::int64_t>();
    positive("breakerAmps", settings.breakerAmps);
    positive("voltage", settings.voltage);
    if (const auto it = json.find("distributorDevices"); it != json.end())
        settings.distributorDevices = patchUUIDMap(*it);
    if (const auto it = json.find("distributorSites"); it != json.end()) settings.distributorSites = patchUUIDMap(*it);
    return settings;
}

}  // namespace qv
