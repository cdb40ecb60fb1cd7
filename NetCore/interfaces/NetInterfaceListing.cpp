// Listing the host's interfaces from the kernel's address table.
#include "NetCore/interfaces/NetInterface.h"

#include <net/if.h>

#include "NetCore/interfaces/KernelAddressTable.h"

namespace qv {

std::vector<NetInterface> NetInterface::list() {
    const auto table = KernelAddressTable::read();
    if (!table || table->first() == nullptr) return {};
    auto records = KernelAddressTable::usableRecords(
        table->first(), [](const std::string& name) { return ::if_nametoindex(name.c_str()); });
    return KernelAddressTable::completed(std::move(records), hardwareNames(), vlans());
}

std::optional<std::string> NetInterface::fallbackInterface() {
    const auto table = KernelAddressTable::read();
    if (!table) return std::nullopt;
    return KernelAddressTable::nameCarrying(table->first(), fallbackAddress);
}

std::map<std::string, NetInterface::LiveLink> NetInterface::liveLinks() {
    const auto table = KernelAddressTable::read();
    if (!table) return {};
    return KernelAddressTable::liveLinks(table->first());
}

}  // namespace qv
