#include "NetCore/interfaces/NetInterface.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/JSONFields.h"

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

namespace {

using I = NetInterface;
constexpr auto required = JSONFieldRule::required;

// Every member but "vlanTag" is required, and no member (or list item) may be of the wrong kind.
const JSONFields<NetInterface> interfaceFields{
    {"name", &I::name, required},
    {"index", &I::index, required},
    {"address", &I::address, required},
    {"netmask", &I::netmask, required},
    {"broadcast", &I::broadcast, required},
    {"extraAddresses", &I::extraAddresses, required},
    {"isPointToPoint", &I::isPointToPoint, required},
    {"displayName", &I::displayName, required},
    {"hardwarePort", &I::hardwarePort, required},
    {"vlanTag", &I::vlanTag, JSONFieldRule::strict},
    {"vlanParent", &I::vlanParent, required},
};

template <typename Json>
std::optional<NetInterface> decode(const Json& json) {
    NetInterface result({}, 0, {}, {}, {});
    JSONReadReport report;
    if (!interfaceFields.readInto(json, result, report)) return std::nullopt;
    return result;
}

}  // namespace

nlohmann::ordered_json NetInterface::toJSON() const { return interfaceFields.write(*this); }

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
