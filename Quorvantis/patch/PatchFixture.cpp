#include "Quorvantis/patch/PatchFixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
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

std::optional<std::int64_t> patchIntegerValue(const nlohmann::json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
    return value.get<std::int64_t>();
}

std::optional<std::int64_t> patchInteger(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return patchIntegerValue(*it);
}

std::optional<std::uint8_t> patchByte(const nlohmann::json& object, const char* key) {
    const auto value = patchInteger(object, key);
    if (!value || *value < 0 || *value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

std::optional<std::string> patchText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The nested records are strict: every member present and of its type.
std::optional<PatchFixture::DMXValue> patchDMXValue(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto offset = patchInteger(json, "offset");
    const auto value = patchByte(json, "value");
    if (!offset || !value) return std::nullopt;
    return PatchFixture::DMXValue{*offset, *value};
}

std::optional<PatchFixture::NamedValue> patchNamedValue(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    auto name = patchText(json, "name");
    const auto value = patchByte(json, "value");
    if (!name || !value) return std::nullopt;
    return PatchFixture::NamedValue{std::move(*name), *value};
}

template <typename T, typename Read>
std::optional<std::vector<T>> patchStrictList(const nlohmann::json& json, Read read) {
    if (!json.is_array()) return std::nullopt;
    std::vector<T> items;
    items.reserve(json.size());
    for (const auto& element : json) {
        auto item = read(element);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
    }
    return items;
}

std::optional<PatchFixture::DMXChannel> patchDMXChannel(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    auto attr = patchText(json, "attr");
    const auto offsets = json.find("offsets");
    const auto sets = json.find("sets");
    if (!attr || offsets == json.end() || sets == json.end()) return std::nullopt;
    auto offsetList = patchStrictList<std::int64_t>(*offsets, patchIntegerValue);
    auto setList = patchStrictList<PatchFixture::NamedValue>(*sets, patchNamedValue);
    if (!offsetList || !setList) return std::nullopt;
    return PatchFixture::DMXChannel{std::move(*attr), std::move(*offsetList), std::move(*setList)};
}

nlohmann::json patchChannelJSON(const PatchFixture::DMXChannel& channel) {
    auto sets = nlohmann::json::array();
    for (const auto& set : channel.sets) sets.push_back({{"name", set.name}, {"value", set.value}});
    return {{"attr", channel.attr}, {"offsets", channel.offsets}, {"sets", std::move(sets)}};
}

}  // namespace

PatchFixture::PatchFixture() : id(UUIDText::random()) {}

nlohmann::json PatchFixture::toJSON(const PatchFixture& fixture) {
    auto json = patchFixtureFields().write<nlohmann::json>(fixture);
    json["id"] = fixture.id;
    auto highlight = nlohmann::json::array();
    for (const auto& value : fixture.highlight) highlight.push_back({{"offset", value.offset}, {"value", value.value}});
    auto channels = nlohmann::json::array();
    for (const auto& channel : fixture.channels) channels.push_back(patchChannelJSON(channel));
    json["highlight"] = std::move(highlight);
    json["channels"] = std::move(channels);
    return json;
}

std::optional<PatchFixture> PatchFixture::fromJSON(const nlohmann::json& json) {
    auto fixture = patchFixtureFields().read(json);
    if (!fixture) return std::nullopt;
    if (const auto it = json.find("id"); it != json.end() && it->is_string())
        if (auto id = UUIDText::canonical(it->get<std::string>())) fixture->id = *id;
    if (const auto it = json.find("highlight"); it != json.end())
        fixture->highlight = patchStrictList<DMXValue>(*it, patchDMXValue).value_or(std::vector<DMXValue>{});
    if (const auto it = json.find("channels"); it != json.end())
        fixture->channels = patchStrictList<DMXChannel>(*it, patchDMXChannel).value_or(std::vector<DMXChannel>{});
    // No fixture holds more channels than a universe has: a huge footprint from a file would
    // overflow every range sum and build thousands of channel chips.
    // A power beyond the range of a double reads as infinity: it would make every later save
    // fail (JSON has no infinity) and every load sum meaningless.
    if (fixture->powerW && !std::isfinite(*fixture->powerW)) fixture->powerW.reset();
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
