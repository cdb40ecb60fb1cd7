#include "NetCore/interfaces/AdapterList.h"

#include <algorithm>
#include <set>

#include "NetCore/interfaces/InterfaceCaches.h"
#include "NetCore/interfaces/KernelAddressTable.h"
#include "NetCore/interfaces/SysfsNet.h"

namespace qv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// <0, 0, >0 like strcmp; equal only when both texts match without regard to case and leading zeros.
int naturalCompare(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            std::size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (const int c = a.compare(si, ei - si, b, sj, ej - sj); c != 0) return c;
            i = ei;
            j = ej;
            continue;
        }
        const char ca = folded(a[i]), cb = folded(b[j]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool AdapterList::namesInOrder(const std::string& a, const std::string& b) {
    const int c = naturalCompare(a, b);
    return c != 0 ? c < 0 : a < b;
}

std::vector<NetInterface::Adapter> AdapterList::build(const std::map<std::string, std::string>& ports,
                                                      const std::map<std::string, NetInterface::VLAN>& vlans,
                                                      const std::map<std::string, bool>& linkActive,
                                                      const std::map<std::string, std::string>& firstAddress) {
    auto active = [&](const std::string& name) {
        const auto found = linkActive.find(name);
        return found != linkActive.end() && found->second;
    };
    std::vector<std::string> devices;
    for (const auto& [device, port] : ports) devices.push_back(device);
    for (const auto& [device, vlan] : vlans) {
        if (!ports.count(device)) devices.push_back(device);
    }
    std::sort(devices.begin(), devices.end(), [&](const std::string& a, const std::string& b) {
        const bool activeA = active(a), activeB = active(b);
        if (activeA != activeB) return activeA;
        return namesInOrder(a, b);
    });

    std::vector<NetInterface::Adapter> adapters;
    adapters.reserve(devices.size());
    for (const std::string& device : devices) {
        NetInterface::Adapter adapter;
        adapter.device = device;
        if (const auto address = firstAddress.find(device); address != firstAddress.end()) {
            adapter.ipv4 = address->second;
        }
        adapter.linkActive = active(device);
        if (const auto vlan = vlans.find(device); vlan != vlans.end()) {
            const std::string& parent = vlan->second.parent;
            adapter.name = vlan->second.displayName(NetInterface::uniqueName(parent, ports));
            adapter.vlanTag = vlan->second.tag;
            adapter.vlanParent = parent;
            adapter.parentLinkActive = !parent.empty() && active(parent);
        } else {
            adapter.name = NetInterface::uniqueName(device, ports);
        }
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

std::vector<NetInterface::Adapter> NetInterface::allAdapters() {
    const auto ports = hardwareNames();
    const auto vlanTable = vlans();
    const SysfsNet sysfs(InterfaceCaches::sources().sysClassNet);

    std::set<std::string> names;
    for (const auto& [device, port] : ports) names.insert(device);
    for (const auto& [device, vlan] : vlanTable) {
        names.insert(device);
        if (!vlan.parent.empty()) names.insert(vlan.parent);
    }
    std::map<std::string, bool> linkActive;
    for (const std::string& name : names) linkActive[name] = sysfs.linkActive(name);

    std::map<std::string, std::string> firstAddress;
    if (const auto table = KernelAddressTable::read()) firstAddress = KernelAddressTable::firstAddresses(table->first());
    return AdapterList::build(ports, vlanTable, linkActive, firstAddress);
}

}  // namespace qv
