#pragma once
// The file name a GDTF file keeps when it is copied into another folder (the library's own
// folder, a USB stick). Only a plain last path component qualifies, so a copy never lands outside
// its target folder.
#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// The last path component of `file`; none when it is empty, "." or "..", or holds a "/" or a NUL.
std::optional<std::string> gdtfCopyName(const std::filesystem::path& file);

// `file`'s name ending in ".gdtf" in any case ("x.GDTF" yes, "x.gdtf.zip" no).
bool hasGDTFExtension(const std::filesystem::path& file);

}  // namespace qv
