#include "platform/XdgPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace qv {

namespace {

std::filesystem::path fromEnvironment(const char* name, const char* fallbackBelowHome) {
    const char* value = std::getenv(name);
    // The convention says relative paths are invalid and must be ignored.
    if (value && value[0] == '/') return value;
    return homeFolder() / fallbackBelowHome;
}

}  // namespace

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return std::filesystem::current_path();
}

std::filesystem::path xdgConfigHome() { return fromEnvironment("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path xdgDataHome() { return fromEnvironment("XDG_DATA_HOME", ".local/share"); }

std::string executableName() {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "quorvantis";
    std::string name = target.filename().string();
    // An executable replaced while it runs shows as "name (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    if (name.size() > kDeleted.size() && name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
    return name.empty() ? "quorvantis" : name;
}

}  // namespace qv
