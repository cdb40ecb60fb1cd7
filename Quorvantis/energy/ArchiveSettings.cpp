// The archive's settings "archiv.json", their bounds and texts, and its status record.
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/TimedFileCheck.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"

namespace qv {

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

namespace {

constexpr const char* archiveSettingsWhat = "Archiv-Einstellungen";

enum class ArchiveSettingsFile { missing, unreadable, read };

ArchiveSettingsFile readArchiveSettings(const std::filesystem::path& file, EnergyArchiveConfig& into) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return ArchiveSettingsFile::missing;
    const auto text = readFile(file);
    const auto read = text ? EnergyArchiveConfig::fromJSON(nlohmann::json::parse(*text, nullptr, false)) : std::nullopt;
    if (!read) return ArchiveSettingsFile::unreadable;
    into = *read;
    return ArchiveSettingsFile::read;
}

}  // namespace

EnergyArchive::Config EnergyArchive::loadConfig(const std::filesystem::path& file) {
    Config config;
    if (readArchiveSettings(file, config) == ArchiveSettingsFile::unreadable) setDamagedFileAside(file, archiveSettingsWhat);
    return config;
}

void EnergyArchive::saveConfig(const Config& config) {
    const auto data = AppFolders::data();
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    if (ec) throw std::runtime_error(ec.message());
    const auto file = data / configFile;
    Config ignored;
    if (readArchiveSettings(file, ignored) == ArchiveSettingsFile::unreadable) {
        const auto aside = setDamagedFileAside(file, archiveSettingsWhat);
        if (!aside.movedAside) throw std::runtime_error(aside.message);
    }
    writeFileAtomically(file, config.toJSON().dump(2) + "\n");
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
