#include <nlohmann/json.hpp>

#include "Quorvantis/patch/PatchStore.h"

namespace qv {

nlohmann::json PatchStore::Saved::toJSON() const {
    return toJSON(fixtures, settings, sourceName ? &*sourceName : nullptr, distros ? &*distros : nullptr);
}

nlohmann::json PatchStore::Saved::toJSON(const std::vector<PatchFixture>& fixtures, const PatchSettings& settings,
                                         const std::string* sourceName, const std::vector<Distro>* distros) {
    auto fixtureList = nlohmann::json::array();
    fixtureList.get_ref<nlohmann::json::array_t&>().reserve(fixtures.size());
    for (const auto& fixture : fixtures) fixtureList.push_back(PatchFixture::toJSON(fixture));
    nlohmann::json doc{{"fixtures", std::move(fixtureList)}, {"settings", PatchSettings::toJSON(settings)}};
    if (sourceName) doc["sourceName"] = *sourceName;
    if (distros) {
        auto distroList = nlohmann::json::array();
        for (const auto& distro : *distros) distroList.push_back(Distro::toJSON(distro));
        doc["distros"] = std::move(distroList);
    }
    return doc;
}

std::optional<PatchStore::Saved> PatchStore::Saved::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto fixtures = json.find("fixtures");
    const auto settings = json.find("settings");
    if (fixtures == json.end() || !fixtures->is_array() || settings == json.end() || !settings->is_object())
        return std::nullopt;
    Saved saved;
    // One item that is no record costs that item, not the whole patch.
    for (const auto& item : *fixtures)
        if (auto fixture = PatchFixture::fromJSON(item)) saved.fixtures.push_back(std::move(*fixture));
    saved.settings = PatchSettings::fromJSON(*settings);
    if (const auto it = json.find("sourceName"); it != json.end() && it->is_string())
        saved.sourceName = it->get<std::string>();
    if (const auto it = json.find("distros"); it != json.end() && it->is_array()) {
        saved.distros.emplace();
        for (const auto& item : *it)
            if (auto distro = Distro::fromJSON(item)) saved.distros->push_back(std::move(*distro));
    }
    return saved;
}

}  // namespace qv
