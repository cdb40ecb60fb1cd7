#pragma once
// Local updates of a paired server or bridge. So far only the build number of a version text,
// which decides whether a package is newer.
//
//   LocalUpdate::build("1.3.0 (205)") == 205;  LocalUpdate::build("206") == 206;  LocalUpdate::build("–") == 0
#include <string_view>

namespace qv {

class LocalUpdate {
public:
    LocalUpdate() = delete;

    // The number between the last "(" and the last ")" when the "(" comes first, else the whole
    // text, as a decimal integer with an optional sign; 0 when that is empty or no number.
    static long long build(std::string_view version);
};

}  // namespace qv
