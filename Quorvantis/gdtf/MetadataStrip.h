#pragma once
// Removes what a desktop leaves on a copied file and that a lighting console would trip over:
// every extended attribute of `path` (the link itself when it is a symbolic link) and the
// AppleDouble companion "._<name>" beside it. Every failure is ignored.
#include <filesystem>

namespace qv {

void stripFileMetadata(const std::filesystem::path& path);

}  // namespace qv
