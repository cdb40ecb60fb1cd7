#pragma once
// Creates the missing folders of a path one by one with mode 0700 (whatever the umask), for the
// files of keys, nonces and the clock anchor. Folders that exist keep their mode.
#include <filesystem>
#include <system_error>

namespace qv {

// The error of the first folder that could not be made; empty on success.
std::error_code createPrivateFolders(const std::filesystem::path& folder);

}  // namespace qv
