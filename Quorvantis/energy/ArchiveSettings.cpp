// The archive's settings "archiv.json", their bounds and texts, and its status record.
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/TimedFileCheck.h"
#include "Quorvantis/remote/RemoteStateJSON.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"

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

nlohmann::json EnergyArchiveStatus::toJSON() const {
    nlohmann::json json{{"config", config.toJSON()}, {"folder", folder},     {"active", active},
                        {"days", days},             {"files", files},       {"totalBytes", totalBytes},
                        {"deleted", deleted}};
    if (oldest) json["oldest"] = *oldest;
    if (newest) json["newest"] = *newest;
    if (diskPercent) json["diskPercent"] = *diskPercent;
    if (diskFree) json["diskFree"] = *diskFree;
    if (mount) json["mount"] = *mount;
    if (problem) json["problem"] = *problem;
    return json;
}

std::optional<std::string> EnergyArchive::validate(const Config& config) {
    if (!archiveFolderTextIsFullPath(config.folder)) return "Ordner bitte als vollen Pfad (z. B. /mnt/hdd/archiv)";
    if (config.retentionDays < 7 || config.retentionDays > 3650) return "Aufbewahrung 7 bis 3650 Tage";
    if (config.maxMB < 50 || config.maxMB > 100000) return "Größengrenze 50 bis 100000 MB";
    if (config.maxDiskPercent < 10 || config.maxDiskPercent > 95) return "Platte höchstens 10 bis 95 % voll";
    return std::nullopt;
}

std::optional<std::string> EnergyArchive::folderProblem(const std::string& path) {
    // 0 writable folder, 1 folder without write access, 2 missing (or not answering: a hung mount)
    const auto state = timedFileCheck<int>(
        [path] {
            std::error_code ec;
            if (!std::filesystem::is_directory(path, ec)) return std::optional<int>(2);
            return std::optional<int>(::access(path.c_str(), W_OK) == 0 ? 0 : 1);
        },
        std::chrono::seconds(3));
    if (state == 0) return std::nullopt;
    if (state == 1) {
        return "In " + path + " darf Quorvantis nicht schreiben – am Pi: sudo quorvantis --archiv ordner " + path;
    }
    return "Ordner " + path + " fehlt – am Pi: sudo quorvantis --archiv ordner " + path;
}

void EnergyArchive::saveConfig(const Config& config) {
    const auto data = AppFolders::data();
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    if (ec) throw std::runtime_error(ec.message());
    writeFileAtomically(data / configFile, config.toJSON().dump(2) + "\n");
}

void EnergyArchive::writeStatus() const {
    {
        std::lock_guard lock(mutex_);
        if (testFolder_) return;
    }
    try {
        writeFileAtomically(AppFolders::data() / statusFile, RemoteStateJSON::encode(status().toJSON()));
    } catch (const std::exception&) {
        // the status is asked for again after the next housekeeping
    }
}

}  // namespace qv
