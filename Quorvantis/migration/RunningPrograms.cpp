#include "Quorvantis/migration/RunningPrograms.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace qv {
namespace fs = std::filesystem;

std::optional<std::string> runningProgramName(const std::string& procRoot) {
    std::error_code ec;
    const auto target = fs::read_symlink(fs::path(procRoot) / "self" / "exe", ec);
    if (ec) return std::nullopt;
    std::string name = target.filename().string();
    constexpr std::string_view kDeleted = " (deleted)";
    if (name.size() > kDeleted.size() && name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
    if (name.empty()) return std::nullopt;
    return name;
}

std::size_t countRunningPrograms(const std::string& name, const std::string& procRoot) {
    if (name.empty()) return 0;
    std::size_t count = 0;
    std::error_code ec;
    fs::directory_iterator it(procRoot, ec);
    if (ec) return 0;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string pid = it->path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        std::ifstream comm(it->path() / "comm");
        std::string line;
        if (!comm || !std::getline(comm, line)) continue;
        if (line == name) ++count;
    }
    return count;
}

}  // namespace qv
