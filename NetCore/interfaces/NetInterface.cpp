#include "NetCore/interfaces/NetInterface.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

namespace qv {

namespace {

std::string asciiLowercased(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// True when a, b parse and lie in the subnet given by mask (all three must parse).
bool sameSubnet(const std::string& a, const std::string& mask, const std::string& b) {
    const auto ua = NetInterface::ipToUInt32(a);
    const auto um = NetInterface::ipToUInt32(mask);
    const auto ub = NetInterface::ipToUInt32(b);
    if (!ua || !um || !ub) return false;
    return (*um & (*ua ^ *ub)) == 0;
}

}  // namespace

NetInterface::NetInterface(std::string name, std::uint32_t index, std::string address,
                           std::string netmask, std::string broadcast, bool isPointToPoint,
                           std::string displayName, std::string hardwarePort,
                           std::optional<int> vlanTag, std::string vlanParent)
    : name(std::move(name)),
      index(index),
      address(std::move(address)),
      netmask(std::move(netmask)),
      broadcast(std::move(broadcast)),
      isPointToPoint(isPointToPoint),
      displayName(std::move(displayName)),
      hardwarePort(std::move(hardwarePort)),
      vlanTag(vlanTag),
      vlanParent(std::move(vlanParent)) {}

std::string NetInterface::id() const { return name + "/" + address; }

std::vector<std::string> NetInterface::addresses() const {
    std::vector<std::string> all;
    all.reserve(1 + extraAddresses.size());
    all.push_back(address);
    all.insert(all.end(), extraAddresses.begin(), extraAddresses.end());
    return all;
}

std::string NetInterface::subnet() const {
    const auto a = ipToUInt32(address);
    const auto m = ipToUInt32(netmask);
    if (!a || !m) return address;
    // Bits are counted, so a non-contiguous mask still gives a prefix number.
    return uint32ToIP(*a & *m) + "/" + std::to_string(std::popcount(*m));
}

bool NetInterface::isAutoExcluded() const {
    static const char* const portWords[] = {"wi-fi",  "wlan",   "airport", "wireless",
                                             "thunderbolt bridge", "iphone", "ipad", "bluetooth"};
    static const char* const namePrefixes[] = {"bridge", "awdl", "llw",  "ap1",       "docker", "br-",
                                               "veth",   "virbr", "tailscale", "wg", "zt", "wlan"};
    const std::string port = asciiLowercased(hardwarePort);
    for (const char* word : portWords) {
        if (port.find(word) != std::string::npos) return true;
    }
    for (const char* prefix : namePrefixes) {
        if (startsWith(name, prefix)) return true;
    }
    return false;
}

bool NetInterface::contains(const std::string& ip) const { return sameSubnet(address, netmask, ip); }

std::optional<std::uint32_t> NetInterface::ipToUInt32(const std::string& text) {
    in_addr parsed{};
    if (text.find('\0') != std::string::npos) return std::nullopt;
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
    return ntohl(parsed.s_addr);
}

std::string NetInterface::uint32ToIP(std::uint32_t value) {
    return std::to_string((value >> 24) & 0xFF) + "." + std::to_string((value >> 16) & 0xFF) + "." +
           std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

std::optional<NetInterface> NetInterface::interface(const std::string& ip,
                                                    const std::vector<NetInterface>& list) {
    for (const NetInterface& candidate : list) {
        if (candidate.contains(ip)) return candidate;
    }
    return std::nullopt;
}

std::string NetInterface::ipString(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr) return {};
    return text;
}

bool NetInterface::hiddenOnLinux(const std::string& ip, bool wireless) {
    if (ip == fallbackAddress) return true;
    return wireless && ip == hotspotAddress;
}

std::vector<NetInterface> NetInterface::mergeSameSubnet(const std::vector<NetInterface>& list) {
    std::vector<NetInterface> merged;
    for (const NetInterface& entry : list) {
        auto target = std::find_if(merged.begin(), merged.end(), [&](const NetInterface& kept) {
            return kept.name == entry.name && kept.netmask == entry.netmask &&
                   sameSubnet(kept.address, kept.netmask, entry.address);
        });
        if (target == merged.end()) {
            merged.push_back(entry);
            continue;
        }
        const bool known = target->address == entry.address ||
                           std::find(target->extraAddresses.begin(), target->extraAddresses.end(),
                                     entry.address) != target->extraAddresses.end();
        if (!known) target->extraAddresses.push_back(entry.address);
    }
    return merged;
}

// ---- stored form ----

nlohmann::ordered_json NetInterface::toJSON() const {
    nlohmann::ordered_json json;
    json["name"] = name;
    json["index"] = index;
    json["address"] = address;
    json["netmask"] = netmask;
    json["broadcast"] = broadcast;
    json["extraAddresses"] = extraAddresses;
    json["isPointToPoint"] = isPointToPoint;
    json["displayName"] = displayName;
    json["hardwarePort"] = hardwarePort;
    if (vlanTag) json["vlanTag"] = *vlanTag;
    json["vlanParent"] = vlanParent;
    return json;
}

namespace {

// An integral JSON number inside [low, high]; an integral floating-point value counts as well.
template <typename Json>
std::optional<long long> integralNumber(const Json& value, long long low, long long high) {
    if (value.is_number_unsigned()) {
        const auto v = value.template get<unsigned long long>();
        if (v > static_cast<unsigned long long>(high)) return std::nullopt;
        return static_cast<long long>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.template get<long long>();
        if (v < low || v > high) return std::nullopt;
        return v;
    }
    if (value.is_number_float()) {
        const double v = value.template get<double>();
        if (!std::isfinite(v) || std::trunc(v) != v) return std::nullopt;
        if (v < static_cast<double>(low) || v > static_cast<double>(high)) return std::nullopt;
        return static_cast<long long>(v);
    }
    return std::nullopt;
}

template <typename Json>
std::optional<NetInterface> decode(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->template get<std::string>();
    };
    const auto name = text("name");
    const auto address = text("address");
    const auto netmask = text("netmask");
    const auto broadcast = text("broadcast");
    const auto displayName = text("displayName");
    const auto hardwarePort = text("hardwarePort");
    const auto vlanParent = text("vlanParent");
    if (!name || !address || !netmask || !broadcast || !displayName || !hardwarePort || !vlanParent)
        return std::nullopt;

    auto indexIt = json.find("index");
    if (indexIt == json.end()) return std::nullopt;
    const auto index = integralNumber(*indexIt, 0, std::numeric_limits<std::uint32_t>::max());
    if (!index) return std::nullopt;

    auto p2pIt = json.find("isPointToPoint");
    if (p2pIt == json.end() || !p2pIt->is_boolean()) return std::nullopt;

    auto extrasIt = json.find("extraAddresses");
    if (extrasIt == json.end() || !extrasIt->is_array()) return std::nullopt;
    std::vector<std::string> extras;
    for (const auto& item : *extrasIt) {
        if (!item.is_string()) return std::nullopt;
        extras.push_back(item.template get<std::string>());
    }

    std::optional<int> vlanTag;
    auto tagIt = json.find("vlanTag");
    if (tagIt != json.end() && !tagIt->is_null()) {
        const auto tag = integralNumber(*tagIt, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        if (!tag) return std::nullopt;
        vlanTag = static_cast<int>(*tag);
    }

    NetInterface result(*name, static_cast<std::uint32_t>(*index), *address, *netmask, *broadcast,
                        p2pIt->template get<bool>(), *displayName, *hardwarePort, vlanTag, *vlanParent);
    result.extraAddresses = std::move(extras);
    return result;
}

}  // namespace

std::optional<NetInterface> NetInterface::fromJSON(const nlohmann::json& json) { return decode(json); }

std::optional<NetInterface> NetInterface::fromJSON(const nlohmann::ordered_json& json) { return decode(json); }

}  // namespace qv

std::size_t std::hash<qv::NetInterface>::operator()(const qv::NetInterface& value) const noexcept {
    std::size_t seed = 0;
    auto mix = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    const std::hash<std::string> text;
    mix(text(value.name));
    mix(std::hash<std::uint32_t>{}(value.index));
    mix(text(value.address));
    mix(text(value.netmask));
    mix(text(value.broadcast));
    mix(value.extraAddresses.size());
    for (const auto& extra : value.extraAddresses) mix(text(extra));
    mix(std::hash<bool>{}(value.isPointToPoint));
    mix(text(value.displayName));
    mix(text(value.hardwarePort));
    mix(value.vlanTag ? std::hash<int>{}(*value.vlanTag) + 1 : 0);
    mix(text(value.vlanParent));
    return seed;
}
