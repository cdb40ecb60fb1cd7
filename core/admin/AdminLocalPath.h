#pragma once
// How a caller reaches the device: a direct cable link (both ends link-local), the device's own
// Wi-Fi (10.42.0.0/24, the device at 10.42.0.1), or the device itself (loopback). Only the own Wi-Fi
// and the device itself are trusted: there alone the start password of the admin account counts.
// Any request forwarded by a proxy (or the Tailscale HTTPS front-end) is none of these.
//
//   auto kind = AdminLocalPath::kind("10.42.0.23", "10.42.0.1", "10.42.0.1:8480", headers);  // wlan
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace qv {

class AdminLocalPath {
public:
    AdminLocalPath() = delete;

    enum class Kind { cable, wlan, device };
    static std::string rawValue(Kind kind);  // "kabel", "wlan", "geraet"
    static std::optional<Kind> fromRawValue(const std::string& text);
    static bool trusted(Kind kind) { return kind != Kind::cable; }

    // headers: lower-case names.
    static std::optional<Kind> kind(std::string remote, std::string local, const std::string& host,
                                    const std::map<std::string, std::string>& headers);
    // Strict dotted quad, first octet most significant.
    static std::optional<std::uint32_t> ipv4(const std::string& text);
};

}  // namespace qv
