#pragma once
// The kernel's interface address table (getifaddrs) and the records built from it. The builders
// take the table's first entry so that they can be fed hand-made entries.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"

struct ifaddrs;

namespace qv {

class KernelAddressTable {
public:
    // The current table; absent when the kernel cannot be asked.
    static std::optional<KernelAddressTable> read();

    KernelAddressTable(KernelAddressTable&& other) noexcept;
    KernelAddressTable& operator=(KernelAddressTable&& other) noexcept;
    KernelAddressTable(const KernelAddressTable&) = delete;
    KernelAddressTable& operator=(const KernelAddressTable&) = delete;
    ~KernelAddressTable();

    const ifaddrs* first() const { return head_; }

    // Records of the up, non-loopback IPv4 entries in kernel order, with displayName = name and
    // no port, VLAN or alias data yet. indexOf gives the kernel index of a name.
    static std::vector<NetInterface> usableRecords(
        const ifaddrs* first, const std::function<std::uint32_t(const std::string&)>& indexOf);
    // Applies port and VLAN names, merges aliases of one subnet and sorts stably by name.
    static std::vector<NetInterface> completed(std::vector<NetInterface> records,
                                               const std::map<std::string, std::string>& ports,
                                               const std::map<std::string, NetInterface::VLAN>& vlans);
    // Running state (IFF_UP and IFF_RUNNING) and IPv4 addresses of every name in the table.
    static std::map<std::string, NetInterface::LiveLink> liveLinks(const ifaddrs* first);
    // The first IPv4 address of every name, in kernel order.
    static std::map<std::string, std::string> firstAddresses(const ifaddrs* first);
    // Name of the first IPv4 entry whose address is the given text.
    static std::optional<std::string> nameCarrying(const ifaddrs* first, const std::string& address);

private:
    explicit KernelAddressTable(ifaddrs* head) : head_(head) {}
    ifaddrs* head_ = nullptr;
};

}  // namespace qv
