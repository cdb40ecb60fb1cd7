#pragma once
// The server's backups: one folder per backup in "Sicherungen" of the data folder, named by its
// local date and time and the reason ("2026-12-17 07-30-00 – vor Wiederherstellung"), holding the
// whole settings domain as "Einstellungen.plist" and copies of the data folders that exist.
//
//   auto list = ServerBackups::list();                       // newest first
//   auto folder = ServerBackups::backup("vor Wiederherstellung");   // throws FileError
//
// Main queue.
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

class ServerBackups {
public:
    ServerBackups() = delete;

    struct Info {
        std::string name;
        std::filesystem::path url;
    };

    static std::filesystem::path folder();
    // The data folders a backup copies and a restore replaces, in this order.
    static const std::vector<std::string>& dataSubfolders();
    // The backup folders, newest first (by modification time).
    static std::vector<Info> list();
    // A new backup of the current state; returns its folder. Throws FileError (German) when the
    // folder or the settings file cannot be written.
    static std::filesystem::path backup(const std::string& label);
};

}  // namespace qv
