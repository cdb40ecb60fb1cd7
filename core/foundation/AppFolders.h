#pragma once
// Where the program keeps its files: the data folder, and the one-time takeover of the
// predecessor's folder. Nothing here caches or creates anything: every caller appends its own
// entry to `data()` and creates the folders it writes into itself.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class AppFolders {
public:
    AppFolders() = delete;

    // The product's folder inside the user's application-support folder.
    static constexpr std::string_view name = "Quorvantis";
    // The predecessor's folder in the same place.
    static constexpr std::string_view legacyName = "Zeltravine";

    // The user's application-support folder: $XDG_DATA_HOME when it is an absolute path, else
    // $HOME/.local/share (the home folder from the user database when HOME is unset).
    static std::filesystem::path applicationSupport();

    // The data folder, worked out afresh on every call; never fails, never creates anything.
    // QUORVANTIS_DATA when set and not empty (taken as given; a relative value is anchored at the
    // current working folder), else "Quorvantis" in the application-support folder, or
    // "Zeltravine" there while only that one exists.
    static std::filesystem::path data();

    // Renames the predecessor's folder to the product's folder once, inside the
    // application-support folder (QUORVANTIS_DATA plays no part). Returns nothing when there was
    // nothing to do (no legacy folder, or the new one exists already), else a one-line notice for
    // the user telling success or failure. Writes one log line to stderr when it moved or failed.
    static std::optional<std::string> migrateIfNeeded();
};

}  // namespace qv
