#include "core/foundation/AppFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qv {
namespace fs = std::filesystem;

namespace {

const char* nonEmptyEnv(const char* key) {
    const char* value = std::getenv(key);
    return (value && *value) ? value : nullptr;
}

fs::path homeFolder() {
    if (const char* home = nonEmptyEnv("HOME")) return home;
    // A service started without HOME still has its home folder in the user database.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    // No home at all: the current working folder is the only place left to anchor at.
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path("/") : cwd;
}

bool itemExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// One line on stderr, written in one call so that lines of several threads do not mix.
void logLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Renames without ever replacing an item that appeared at the target in the meantime (rename(2)
// alone would silently replace an empty folder). Returns 0 or the errno of the failure.
int renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int error = errno;
    if (error != EINVAL && error != ENOSYS) return error;
    // File systems without the no-replace flag: the existence test before the call must do.
    if (itemExists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

fs::path AppFolders::applicationSupport() {
    if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME")) {
        fs::path base(xdg);
        // Relative values are invalid by the base-directory rules and are ignored.
        if (base.is_absolute()) return base;
    }
    return homeFolder() / ".local" / "share";
}

fs::path AppFolders::data() {
    if (const char* given = nonEmptyEnv("QUORVANTIS_DATA")) {
        fs::path path(given);
        if (path.is_relative()) {
            std::error_code ec;
            fs::path anchored = fs::absolute(path, ec);  // prefixes the cwd, normalises nothing
            if (!ec) return anchored;
        }
        return path;
    }
    const fs::path base = applicationSupport();
    fs::path current = base / name;
    if (itemExists(current)) return current;
    fs::path legacy = base / legacyName;
    if (itemExists(legacy)) return legacy;
    return current;
}

std::optional<std::string> AppFolders::migrateIfNeeded() {
    const fs::path base = applicationSupport();
    const fs::path current = base / name;
    const fs::path legacy = base / legacyName;
    if (!itemExists(legacy)) return std::nullopt;
    if (itemExists(current)) return std::nullopt;  // both there: the new folder wins, the old stays

    const int error = renameNoReplace(legacy, current);
    if (error == 0) {
        logLine("Quorvantis: Datenordner " + legacy.string() + " nach " + current.string() +
                " übernommen");
        return std::string("Datenordner der Vorgängerversion übernommen");
    }
    logLine("Quorvantis: Datenordner " + legacy.string() + " nach " + current.string() +
            " nicht umbenannt: " + std::system_category().message(error));
    // The new folder still does not exist, so data() keeps choosing the legacy one and the move
    // is tried again at the next start.
    return "Datenordner der Vorgängerversion konnte nicht umbenannt werden (Fehler " +
           std::to_string(error) + ") – der alte Datenordner wird weiter benutzt";
}

}  // namespace qv
