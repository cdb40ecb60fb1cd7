#include "Quorvantis/gdtf/GDTFFileName.h"

#include <algorithm>
#include <cctype>

namespace qv {

std::optional<std::string> gdtfCopyName(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

bool hasGDTFExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".gdtf";
}

}  // namespace qv
