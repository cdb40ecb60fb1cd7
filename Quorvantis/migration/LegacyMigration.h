#pragma once
// The one-time takeover of the predecessor's settings (Zeltravine) at program start.
//
// What the terms mean here:
// - A settings domain is a UserDefaults domain, i.e. the JSON file "<name>.json" in
//   $XDG_CONFIG_HOME/quorvantis/, named after the executable. This program's domain is
//   "quorvantis", the predecessor's "zeltravine".
// - The identifier of the running application is the running executable's file name
//   (/proc/self/exe). run() migrates only when it is exactly "quorvantis", so a self-test copy
//   ("QuorvantisSelftest-XXXXXXXX") or a test program never touches real settings.
// - A running instance of the predecessor is a process whose /proc/<pid>/comm is "zeltravine".
//   While one runs, its data folder is left where it is and the move waits for the next start.
//
// Markers, each holding the date it was written (a UserDefaults date value):
//   "legacy.migrated"     in our domain:  the one-time migration is done.
//   "quorvantis.migrated" in the old one: its settings were taken over (or seen); never again.
//
// `messages()` collects short German notices for the user; the network monitor's start writes
// them into the event log and empties the list. Main thread only, like everything here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class LegacyMigration {
public:
    LegacyMigration() = delete;

    static constexpr std::string_view ownIdentifier = "quorvantis";
    static constexpr std::string_view legacyIdentifier = "zeltravine";

    static constexpr std::string_view newMarkerKey = "legacy.migrated";
    static constexpr std::string_view oldMarkerKey = "quorvantis.migrated";

    // Shown when the predecessor still runs at start.
    static constexpr std::string_view predecessorRunningNotice =
        "Die Vorgängerversion läuft noch – der Datenordner wird beim nächsten Start übernommen. "
        "Bitte die alte Version beenden.";

    // The notices collected so far, oldest first; empty at process start.
    static std::vector<std::string>& messages();

    // The whole migration for this program: settings, then the data folder.
    static void run();

    // Who runs and where to look; run() uses the real values. Tests give their own.
    struct Setup {
        std::optional<std::string> runningName;  // the running executable's name; none when unknown
        std::string ownName = std::string(ownIdentifier);
        std::string legacyName = std::string(legacyIdentifier);
        std::string procRoot = "/proc";
    };
    static void run(const Setup& setup);

    // Copies the domain `from` (old) into the domain `to` (new) once and returns the notice, or
    // nothing when nothing was copied:
    // - `to` has "legacy.migrated": nothing is copied;
    // - `from` has "quorvantis.migrated": nothing is copied, `to` gets "legacy.migrated";
    // - `from` has entries and `to` at most 2: `to` becomes all of `from` with the entries of `to`
    //   on top, plus "legacy.migrated"; the notice counts the entries of `from`;
    // - otherwise `to` only gets "legacy.migrated".
    // In every case `from`, when it exists, gets "quorvantis.migrated" unless it has it already;
    // its other settings stay as they are.
    static std::optional<std::string> migrateDefaults(const std::string& from, const std::string& to);
};

}  // namespace qv
