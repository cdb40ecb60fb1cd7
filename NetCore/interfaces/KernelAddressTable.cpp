#include "NetCore/interfaces/KernelAddressTable.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <utility>

namespace qv {

namespace {

bool isIPv4(const sockaddr* address) { return address != nullptr && address->sa_family == AF_INET; }

std::string dotted(const sockaddr* address) {
    return NetInterface::ipString(*reinterpret_cast<const sockaddr_in*>(address));
}

std::string nameOf(const ifaddrs* entry) { return entry->ifa_name ? entry->ifa_name : ""; }

}  // namespace

std::optional<KernelAddressTable> KernelAddressTable::read() {
    ifaddrs* head = nullptr;
    if (::getifaddrs(&head) != 0) return std::nullopt;
    return KernelAddressTable(head);
}

KernelAddressTable::KernelAddressTable(KernelAddressTable&& other) noexcept
    : head_(std::exchange(other.head_, nullptr)) {}

KernelAddressTable& KernelAddressTable::operator=(KernelAddressTable&& other) noexcept {
    if (this != &other) {
        if (head_) ::freeifaddrs(head_);
        head_ = std::exchange(other.head_, nullptr);
    }
    return *this;
}

KernelAddressTable::~KernelAddressTable() {
    if (head_) ::freeifaddrs(head_);
}

std::vector<NetInterface> KernelAddressTable::usableRecords(
    const ifaddrs* first, const std::function<std::uint32_t(const std::string&)>& indexOf) {
    std::vector<NetInterface> records;
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (!isIPv4(entry->ifa_addr) || !(flags & IFF_UP) || (flags & IFF_LOOPBACK)) continue;
        const std::string name = nameOf(entry);
        const std::string address = dotted(entry->ifa_addr);
        const std::string netmask = isIPv4(entry->ifa_netmask) ? dotted(entry->ifa_netmask) : "255.255.255.0";

        std::string broadcast;
        if ((flags & IFF_BROADCAST) && isIPv4(entry->ifa_broadaddr)) broadcast = dotted(entry->ifa_broadaddr);
        // glibc reports the interface's own address as broadcast when none is configured (as after
        // "ip addr add 10.0.0.1/24"); that is no broadcast address, so it is derived instead.
        if (broadcast == address) broadcast.clear();
        if (broadcast.empty()) {
            const auto a = NetInterface::ipToUInt32(address);
            const auto m = NetInterface::ipToUInt32(netmask);
            if (a && m) broadcast = NetInterface::uint32ToIP(*a | ~*m);
        }
        records.emplace_back(name, indexOf(name), address, netmask, broadcast,
                             (flags & IFF_POINTOPOINT) != 0, name);
    }
    return records;
}

std::vector<NetInterface> KernelAddressTable::completed(std::vector<NetInterface> records,
                                                        const std::map<std::string, std::string>& ports,
                                                        const std::map<std::string, NetInterface::VLAN>& vlans) {
    for (NetInterface& record : records) {
        record.displayName = NetInterface::uniqueName(record.name, ports);
        const auto port = ports.find(record.name);
        record.hardwarePort = port == ports.end() ? std::string() : port->second;
        const auto vlan = vlans.find(record.name);
        if (vlan != vlans.end()) {
            record.vlanTag = vlan->second.tag;
            record.vlanParent = vlan->second.parent;
            record.displayName = vlan->second.displayName(NetInterface::uniqueName(vlan->second.parent, ports));
        }
    }
    std::vector<NetInterface> merged = NetInterface::mergeSameSubnet(records);
    // Plain byte order of UTF-8 names is code-point order: en10 comes before en2.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const NetInterface& a, const NetInterface& b) { return a.name < b.name; });
    return merged;
}

std::map<std::string, NetInterface::LiveLink> KernelAddressTable::liveLinks(const ifaddrs* first) {
    std::map<std::string, NetInterface::LiveLink> links;
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        NetInterface::LiveLink& link = links[nameOf(entry)];
        const unsigned flags = entry->ifa_flags;
        link.running = link.running || ((flags & IFF_UP) && (flags & IFF_RUNNING));
        if (isIPv4(entry->ifa_addr)) link.addresses.insert(dotted(entry->ifa_addr));
    }
    return links;
}

std::map<std::string, std::string> KernelAddressTable::firstAddresses(const ifaddrs* first) {
    std::map<std::string, std::string> addresses;
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        if (isIPv4(entry->ifa_addr)) addresses.try_emplace(nameOf(entry), dotted(entry->ifa_addr));
    }
    return addresses;
}

std::optional<std::string> KernelAddressTable::nameCarrying(const ifaddrs* first, const std::string& address) {
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        if (isIPv4(entry->ifa_addr) && dotted(entry->ifa_addr) == address) return nameOf(entry);
    }
    return std::nullopt;
}

}  // namespace qv
