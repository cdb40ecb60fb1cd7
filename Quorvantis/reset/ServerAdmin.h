#pragma once
// What a server does at its start before anything loads its settings: a reset staged before the
// restart (marker ".zuruecksetzen": "web" or "all") and a requested restore of one backup (marker
// ".wiederherstellen" holding the backup's folder name), both in the data folder.
//
//   ServerAdmin::restoreIfRequested();   // test server and headless start, before the stores exist
//
// Main queue, before the run loop.
#include <stdexcept>
#include <string>

namespace qv {

class ServerAdmin {
public:
    ServerAdmin() = delete;

    static constexpr const char* resetMarker = ".zuruecksetzen";
    static constexpr const char* restoreMarker = ".wiederherstellen";
    static constexpr const char* bundleName = "Einstellungen.qvconfig";

    // A refusal carrying the German text shown unchanged.
    struct AdminError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Carries out and deletes a staged reset; without the marker nothing happens.
    static void applyPendingReset();
    // applyPendingReset(), then the staged restore, if any: the marker is deleted first and the
    // outcome printed ("Wiederhergestellt: " or "Wiederherstellen fehlgeschlagen: "). Never throws.
    static void restoreIfRequested();
    // Restores the backup whose folder name equals `name` after a safety backup ("vor
    // Wiederherstellung") and returns that name. Throws AdminError, or the safety backup's error.
    static std::string performRestore(const std::string& name);
    // Settings a restore neither removes nor overwrites (machine state, pairings, web secrets).
    static bool keptOnRestore(const std::string& key);
};

}  // namespace qv
