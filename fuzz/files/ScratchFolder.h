#pragma once
// A private folder for the targets whose reader takes a file, or that touch the settings, the
// keychain or the data folder: made once per process, it becomes HOME, the XDG folders, the data
// folder and the keychain folder, so a run never reads or writes the user's own files. It is
// removed when the process ends normally.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include <stdlib.h>

namespace qv::fuzz {

inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        const std::filesystem::path made(pattern);
        for (const auto& [variable, below] : {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "config"},
                                              std::pair{"XDG_DATA_HOME", "data"}, std::pair{"QUORVANTIS_DATA", "Quorvantis"},
                                              std::pair{"QUORVANTIS_KEYCHAIN_DIR", "keychain"}})
            ::setenv(variable, (made / below).c_str(), 1);
        static const struct Remover {
            std::filesystem::path path;
            ~Remover() {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        } remover{made};
        return made;
    }();
    return folder;
}

// Writes the input to `name` in the scratch folder (replacing it) and gives its path.
inline std::filesystem::path scratchFile(std::string_view name, std::string_view content) {
    const auto path = scratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

}  // namespace qv::fuzz
