#include "Quorvantis/gdtf/MetadataStrip.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>
#include <sys/xattr.h>

namespace qv {

void stripFileMetadata(const std::filesystem::path& path) {
    const ssize_t length = ::llistxattr(path.c_str(), nullptr, 0);
    if (length > 0) {
        std::vector<char> names(static_cast<std::size_t>(length), '\0');
        const ssize_t got = ::llistxattr(path.c_str(), names.data(), names.size());
        // The list is NUL-separated names; an attribute added meanwhile (longer list) is left.
        if (got > 0) {
            std::string_view list(names.data(), static_cast<std::size_t>(got));
            while (!list.empty()) {
                const auto end = std::min(list.find('\0'), list.size());
                if (end > 0) ::lremovexattr(path.c_str(), std::string(list.substr(0, end)).c_str());
                list.remove_prefix(std::min(end + 1, list.size()));
            }
        }
    }
    const auto companion = path.parent_path() / ("._" + path.filename().string());
    ::unlink(companion.c_str());
}

}  // namespace qv
