#pragma once
// Makes a damaged file impossible to set aside, for root as well: every name the aside helper
// tries ("<file>.defekt", ".defekt-2" up to ".defekt-999") becomes a folder, so renaming the file
// onto the last one fails (EISDIR) and the file stays where it is. This is the case in which a
// reader must not write over the file for the rest of the run.
//
//   qvtest::blockDamagedAside(file);
//   store.loadFile(file);          // cannot move it: the file stays, and no save replaces it
#include <filesystem>
#include <string>

namespace qvtest {

inline void blockDamagedAside(const std::filesystem::path& file) {
    const auto named = [&](const std::string& suffix) {
        auto path = file;
        path += suffix;
        return path;
    };
    std::filesystem::create_directories(named(".defekt"));
    for (int n = 2; n <= 999; ++n) std::filesystem::create_directories(named(".defekt-" + std::to_string(n)));
}

}  // namespace qvtest
