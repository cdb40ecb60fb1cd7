#pragma once
// Names that devices announce about themselves, made fit to be shown and stored.
//
//   auto name = qv::DeviceNames::clean("  FOH Main ");   // "FOH Main"
#include <optional>
#include <string>

namespace qv {

struct DeviceNames {
    // Trimmed of white space at both ends; none when the result is empty, longer than 64
    // characters, not UTF-8, or holds a control, format, line or paragraph separator, surrogate,
    // private-use or unassigned character.
    static std::optional<std::string> clean(const std::string& name);
};

}  // namespace qv
