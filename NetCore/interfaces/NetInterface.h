#pragma once
// One IPv4 address block of one of the host's network interfaces, and the static helpers every
// network feature uses: listing the usable interfaces, IPv4 text <-> number, subnet tests, the
// automatic exclusion of wireless/bridge/container interfaces, hardware port and VLAN names, the
// adapter list with link state, live link state and MAC addresses.
//
// An interface with addresses in two subnets is two records. Names and VLAN data come from
// /sys/class/net and /proc/net/vlan/config; addresses and flags from the kernel's address table.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct sockaddr_in;

namespace qv {

struct NetInterface {
    // A VLAN interface of the host.
    struct VLAN {
        std::string device;    // kernel name of the VLAN interface, e.g. eth0.20
        int tag = 0;
        std::string parent;    // kernel name of the carrier interface; empty when it has none
        std::string userName;  // the name the user gave the VLAN (interface alias); may be empty

        // "VLAN <tag> · <parent label>", preceded by "<user name> · " when the user name says more
        // than the device name or the tag. An empty parentName falls back to `parent`, then to
        // "ohne Träger-Adapter".
        std::string displayName(const std::string& parentName) const;

        bool operator==(const VLAN&) const = default;
    };

    // One adapter of the host, also one without any address (see allAdapters()).
    struct Adapter {
        std::string device;
        std::string name;                     // display name
        std::optional<std::string> ipv4;      // first IPv4 address of the device
        bool linkActive = false;
        std::optional<int> vlanTag;
        std::string vlanParent;
        std::optional<bool> parentLinkActive;  // VLANs only: whether the parent has an active link

        const std::string& id() const { return device; }
        bool operator==(const Adapter&) const = default;
    };

    // Running state and IPv4 addresses of one interface (see liveLinks()).
    struct LiveLink {
        bool running = false;
        std::set<std::string> addresses;

        bool operator==(const LiveLink&) const = default;
    };

    std::string name;
    std::uint32_t index = 0;
    std::string address;
    std::string netmask;
    std::string broadcast;
    std::vector<std::string> extraAddresses;  // only filled by mergeSameSubnet()
    bool isPointToPoint = false;
    std::string displayName;
    std::string hardwarePort;
    std::optional<int> vlanTag;
    std::string vlanParent;

    NetInterface(std::string name, std::uint32_t index, std::string address, std::string netmask,
                 std::string broadcast, bool isPointToPoint = false, std::string displayName = {},
                 std::string hardwarePort = {}, std::optional<int> vlanTag = std::nullopt,
                 std::string vlanParent = {});

    bool operator==(const NetInterface&) const = default;

    // Derived values.
    std::string id() const;                      // "<name>/<address>"
    std::vector<std::string> addresses() const;  // address, then extraAddresses
    std::string subnet() const;                  // "10.20.0.0/16"; the address text when unparsable
    bool isAutoExcluded() const;
    // True when address, netmask and ip parse and ip lies in this record's subnet (primary address only).
    bool contains(const std::string& ip) const;

    static constexpr const char* fallbackAddress = "169.254.255.1";
    static constexpr const char* hotspotAddress = "10.42.0.1";

    // Address helpers.
    static std::optional<std::uint32_t> ipToUInt32(const std::string& text);  // host order
    static std::string uint32ToIP(std::uint32_t value);
    // The first record of the list, in list order, whose subnet holds ip.
    static std::optional<NetInterface> interface(const std::string& ip,
                                                 const std::vector<NetInterface>& list);
    static std::string ipString(const sockaddr_in& address);
    static bool hiddenOnLinux(const std::string& ip, bool wireless);

    // The host's usable IPv4 interfaces: up, not loopback; named, merged, sorted by name.
    static std::vector<NetInterface> list();
    static std::vector<NetInterface> mergeSameSubnet(const std::vector<NetInterface>& list);
    // Kernel name of the interface carrying fallbackAddress.
    static std::optional<std::string> fallbackInterface();

    // Hardware port names (kernel name -> port name such as "Ethernet" or "WLAN"), cached 30 s.
    static std::map<std::string, std::string> hardwareNames();
    // The port name, with " (<device>)" appended when two ports share it; else the device itself.
    static std::string uniqueName(const std::string& device,
                                  const std::map<std::string, std::string>& ports);
    // VLAN table (kernel name -> VLAN), cached 30 s.
    static std::map<std::string, VLAN> vlans();
    static void invalidateVLANCache();
    // Every hardware port and VLAN with link state and first IPv4 address, active links first.
    static std::vector<Adapter> allAdapters();
    // Every interface of the kernel's address table with running state and IPv4 addresses.
    static std::map<std::string, LiveLink> liveLinks();
    // Six bytes, or empty when the interface has no readable MAC address. Read once per name.
    static std::vector<std::uint8_t> macAddress(const std::string& name);

    // Parsers of recorded text; pure, malformed lines are dropped.
    static std::map<std::string, VLAN> parseProcVLANs(const std::string& text);    // /proc/net/vlan/config
    static std::map<std::string, VLAN> parseIfconfigVLANs(const std::string& text);  // "ifconfig -a"
    static std::map<std::string, std::string> parseVLANNames(const std::string& text);  // "networksetup -listVLANs"

    // Stored form: keys in fixed order, "vlanTag" only when present. Reading needs every key but
    // "vlanTag" with the right type; otherwise the whole record is rejected.
    nlohmann::ordered_json toJSON() const;
    static std::optional<NetInterface> fromJSON(const nlohmann::json& json);
    static std::optional<NetInterface> fromJSON(const nlohmann::ordered_json& json);
};

}  // namespace qv

template <>
struct std::hash<qv::NetInterface> {
    std::size_t operator()(const qv::NetInterface& value) const noexcept;
};
