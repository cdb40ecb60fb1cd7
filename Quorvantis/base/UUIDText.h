#pragma once
// Ids of rules and events are UUIDs kept as their canonical text: 36 characters, upper-case
// hexadecimal digits, hyphens after 8, 12, 16 and 20 digits ("1F0C2A4B-…").
#include <optional>
#include <string>
#include <string_view>

namespace qv {
inline namespace alarms {

class UUIDText {
public:
    UUIDText() = delete;

    // A fresh random (version 4) UUID.
    static std::string random();
    // The canonical form of a UUID text written with digits of either case; none for anything else.
    static std::optional<std::string> canonical(std::string_view text);
};

}  // namespace alarms
}  // namespace qv
