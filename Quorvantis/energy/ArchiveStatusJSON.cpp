// The archive status as a client reads it from its server's "energie.archiv" answer.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/energy/EnergyArchive.h"

namespace qv {

std::optional<EnergyArchiveStatus> EnergyArchiveStatus::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto config = json.contains("config") ? EnergyArchiveConfig::fromJSON(json.at("config")) : std::nullopt;
    if (!config) return std::nullopt;
    // Counts are whole numbers as the server writes them. Any other number does not read: a double
    // beyond the 64-bit range has no integer value (its conversion is undefined).
    const auto count = [&](const char* name, std::optional<std::int64_t> absent) -> std::optional<std::int64_t> {
        const auto it = json.find(name);
        if (it == json.end()) return absent;
        if (!it->is_number_integer()) return std::nullopt;
        return it->get<std::int64_t>();
    };
    const auto days = count("days", std::nullopt), files = count("files", 0), totalBytes = count("totalBytes", std::nullopt),
               deleted = count("deleted", 0);
    if (!days || !files || !totalBytes || !deleted) return std::nullopt;
    try {
        EnergyArchiveStatus status;
        status.config = *config;
        status.folder = json.at("folder").get<std::string>();
        status.active = json.value("active", true);
        status.days = *days;
        status.files = *files;
        status.totalBytes = *totalBytes;
        status.deleted = *deleted;
        const auto text = [&](const char* name) -> std::optional<std::string> {
            const auto it = json.find(name);
            if (it == json.end() || !it->is_string()) return std::nullopt;
            return it->get<std::string>();
        };
        status.oldest = text("oldest"), status.newest = text("newest");
        status.mount = text("mount"), status.problem = text("problem");
        if (const auto it = json.find("diskPercent"); it != json.end() && it->is_number())
            status.diskPercent = it->get<double>();
        if (const auto it = json.find("diskFree"); it != json.end() && it->is_number_integer())
            status.diskFree = it->get<std::int64_t>();
        return status;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace qv
