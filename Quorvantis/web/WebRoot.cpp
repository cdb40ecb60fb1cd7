#include "Quorvantis/web/WebRoot.h"

#include <cstdlib>
#include <vector>

namespace qv {

std::optional<std::filesystem::path> WebRoot::path() {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    if (const char* resources = std::getenv(resourcesVariable); resources && *resources)
        candidates.push_back(fs::path(resources) / "web");
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        candidates.push_back(self.parent_path() / "web");
        candidates.push_back(self.parent_path() / ".." / "share" / "quorvantis" / "web");
    }
    for (const auto& candidate : candidates)
        if (fs::is_directory(candidate, ec)) return candidate.lexically_normal();
    return std::nullopt;
}

}  // namespace qv
