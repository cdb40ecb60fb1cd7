#include "core/identity/PrivateFolder.h"

#include <cerrno>
#include <sys/stat.h>

namespace qv {

std::error_code createPrivateFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return {};
    if (auto parent = createPrivateFolders(folder.parent_path())) return parent;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::error_code(errno, std::generic_category());
    ::chmod(folder.c_str(), 0700);
    return {};
}

}  // namespace qv
