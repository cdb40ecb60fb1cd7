#pragma once
// Facts about the host's interfaces from the kernel's device tree (normally /sys/class/net):
// which interfaces are hardware adapters and what kind, link state, alias and MAC address.
// The root folder is a parameter so that a hand-made folder tree can stand in for it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class SysfsNet {
public:
    explicit SysfsNet(std::string root = "/sys/class/net");

    // Kernel name -> hardware port name for every adapter: "Ethernet", "WLAN", "USB-Ethernet",
    // "Bluetooth-PAN" for physical Ethernet-type devices, "Bridge" for a bridge over at least one
    // physical adapter. Virtual interfaces (loopback, VLANs, veth, tunnels, container bridges) have none.
    std::map<std::string, std::string> hardwarePorts() const;
    std::optional<std::string> hardwarePort(const std::string& name) const;
    // Link present: operational state "up", or state "unknown" with carrier.
    bool linkActive(const std::string& name) const;
    // The alias the user gave the interface; empty when none.
    std::string alias(const std::string& name) const;
    // Six bytes, or empty when the interface has no readable six-byte address.
    std::vector<std::uint8_t> macAddress(const std::string& name) const;

    // "aa:bb:.." (first line): the groups as hexadecimal bytes (non-hex groups skipped); exactly six or nothing.
    static std::vector<std::uint8_t> parseMAC(std::string_view text);
    // A kernel interface name that is safe to use as one path component.
    static bool isInterfaceName(const std::string& name);
    // Reads up to maxBytes of a small kernel file; empty when it cannot be read.
    static std::string readSmallFile(const std::string& path, std::size_t maxBytes = 1 << 20);

private:
    std::string attribute(const std::string& name, const char* file) const;  // first line
    bool hasEntry(const std::string& name, const char* entry) const;
    bool isPhysical(const std::string& name) const;

    std::string root_;
};

}  // namespace qv
