#include "Quorvantis/meters/SerialDevicePath.h"

namespace qv {

namespace {

// A single file name below a folder: not empty, no "/", not "." or "..", no control characters.
bool plainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

}  // namespace

bool SerialDevicePath::isSerialDevice(std::string_view path) {
    constexpr std::string_view tty = "/dev/tty";
    constexpr std::string_view byID = "/dev/serial/by-id/";
    if (path.substr(0, tty.size()) == tty) return plainName(path.substr(5)) && path.size() > tty.size();
    if (path.substr(0, byID.size()) == byID) return plainName(path.substr(byID.size()));
    return false;
}

std::optional<std::string> SerialDevicePath::refusal(std::string_view path) {
    if (path.empty() || isSerialDevice(path)) return std::nullopt;
    return "Serielle Schnittstelle \u201E" + std::string(path) +
           "\u201C abgelehnt: erlaubt sind nur serielle Geräte unter /dev/tty\u2026 und /dev/serial/by-id/";
}

}  // namespace qv
