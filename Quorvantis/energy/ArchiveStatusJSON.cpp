// The archive status as a client reads it from its server's "energie.archiv" answer.
#include <nlohmann/json.hpp>

#include "Quorvantis/energy/EnergyArchive.h"

namespace qv {

std::optional<EnergyArchiveStatus> EnergyArchiveStatus::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto config = json.contains("config") ? EnergyArchiveConfig::fromJSON(json.at("config")) : std::nullopt;
    if (!config) return std::nullopt;
    try {
        EnergyArchiveStatus status;
        status.config = *config;
        status.folder = json.at("folder").get<std::string>();
        status.active = json.value("active", true);
        status.days = json.at("days").get<std::int64_t>();
        status.files = json.value("files", std::int64_t{0});
        status.totalBytes = json.at("totalBytes").get<std::int64_t>();
        status.deleted = json.value("deleted", std::int64_t{0});
        const auto text = [&](const char* name) -> std::optional<std::string> {
            const auto it = json.find(name);
            if (it == json.end() || !it->is_string()) return std::nullopt;
            return it->get<std::string>();
        };
        status.oldest = text("oldest"), status.newest = text("newest");
        status.mount = text("mount"), status.problem = text("problem");
        if (const auto it = json.find("diskPercent"); it != json.end() && it->is_number())
            status.diskPercent = it->get<double>();
        if (const auto it = json.find("diskFree"); it != json.end() && it->is_number())
            status.diskFree = it->get<std::int64_t>();
        return status;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace qv
