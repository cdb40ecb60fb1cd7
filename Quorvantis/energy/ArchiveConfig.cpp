// The archive's settings record "archiv.json" and its bounds: plain JSON, no file system.
#include <nlohmann/json.hpp>

#include "Quorvantis/energy/EnergyArchive.h"

namespace qv {

namespace {

bool archiveFolderTextIsFullPath(const std::string& folder) {
    if (folder.empty()) return true;
    if (folder.front() != '/' || folder.size() > 200) return false;
    std::size_t start = 0;
    while (start <= folder.size()) {
        auto end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        if (folder.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

nlohmann::json EnergyArchiveConfig::toJSON() const {
    return {{"enabled", enabled},
            {"folder", folder},
            {"maxDiskPercent", maxDiskPercent},
            {"maxMB", maxMB},
            {"retentionDays", retentionDays}};
}

std::optional<EnergyArchiveConfig> EnergyArchiveConfig::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    auto integer = [&](const char* name) -> std::optional<std::int64_t> {
        const auto it = json.find(name);
        if (it == json.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<std::int64_t>();
    };
    const auto folder = json.find("folder");
    const auto enabled = json.find("enabled");
    const auto retention = integer("retentionDays"), size = integer("maxMB"), disk = integer("maxDiskPercent");
    if (folder == json.end() || !folder->is_string() || enabled == json.end() || !enabled->is_boolean() ||
        !retention || !size || !disk)
        return std::nullopt;
    return EnergyArchiveConfig{folder->get<std::string>(), *retention, *size, *disk, enabled->get<bool>()};
}

std::optional<std::string> EnergyArchive::validate(const Config& config) {
    if (!archiveFolderTextIsFullPath(config.folder)) return "Ordner bitte als vollen Pfad (z. B. /mnt/hdd/archiv)";
    if (config.retentionDays < 7 || config.retentionDays > 3650) return "Aufbewahrung 7 bis 3650 Tage";
    if (config.maxMB < 50 || config.maxMB > 100000) return "Größengrenze 50 bis 100000 MB";
    if (config.maxDiskPercent < 10 || config.maxDiskPercent > 95) return "Platte höchstens 10 bis 95 % voll";
    return std::nullopt;
}

}  // namespace qv
