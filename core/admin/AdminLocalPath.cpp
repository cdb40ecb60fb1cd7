#include "core/admin/AdminLocalPath.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace qv {
namespace {

constexpr std::array<const char*, 12> kForwardingHeaders = {
    "x-forwarded-for",     "x-forwarded-host",    "x-forwarded-proto",          "x-real-ip",
    "forwarded",           "via",                 "tailscale-user-login",       "tailscale-user-name",
    "tailscale-user-profile-pic", "tailscale-app-capabilities", "tailscale-funnel-request", "tailscale-headers-info"};

bool localPathIsLoopback(const std::string& address) { return address == "127.0.0.1" || address == "::1"; }

void localPathStripMapped(std::string& address) {
    if (address.rfind("::ffff:", 0) == 0) address.erase(0, 7);
}

}  // namespace

std::string AdminLocalPath::rawValue(Kind kind) {
    switch (kind) {
        case Kind::cable: return "kabel";
        case Kind::wlan: return "wlan";
        case Kind::device: return "geraet";
    }
    return "";
}

std::optional<AdminLocalPath::Kind> AdminLocalPath::fromRawValue(const std::string& text) {
    for (Kind kind : {Kind::cable, Kind::wlan, Kind::device})
        if (rawValue(kind) == text) return kind;
    return std::nullopt;
}

std::optional<AdminLocalPath::Kind> AdminLocalPath::kind(std::string remote, std::string local, const std::string& host,
                                                         const std::map<std::string, std::string>& headers) {
    for (const char* name : kForwardingHeaders)
        if (headers.count(name)) return std::nullopt;
    localPathStripMapped(remote);
    localPathStripMapped(local);
    if (localPathIsLoopback(remote)) {
        std::string name = host;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name.rfind('[', 0) == 0) {
            name = name.substr(1, name.find(']') == std::string::npos ? std::string::npos : name.find(']') - 1);
        } else if (std::count(name.begin(), name.end(), ':') == 1) {
            name.erase(name.find(':'));
        }
        if (!localPathIsLoopback(local)) return std::nullopt;
        if (name == "localhost" || name == "127.0.0.1" || name == "::1") return Kind::device;
        return std::nullopt;
    }
    const auto r = ipv4(remote);
    const auto l = ipv4(local);
    if (!r || !l) return std::nullopt;
    constexpr std::uint32_t linkLocal = (169u << 24) | (254u << 16);
    if ((*r & 0xffff0000u) == linkLocal && (*l & 0xffff0000u) == linkLocal) return Kind::cable;
    constexpr std::uint32_t hotspot = (10u << 24) | (42u << 16);
    if (*l == (hotspot | 1u) && (*r & 0xffffff00u) == hotspot && *r != *l) return Kind::wlan;
    return std::nullopt;
}

std::optional<std::uint32_t> AdminLocalPath::ipv4(const std::string& text) {
    std::uint32_t value = 0;
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') ||
            !std::all_of(part.begin(), part.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int number = std::stoi(part);
        if (number > 255 || ++parts > 4) return std::nullopt;
        value = (value << 8) | static_cast<std::uint32_t>(number);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (parts != 4) return std::nullopt;
    return value;
}

}  // namespace qv
