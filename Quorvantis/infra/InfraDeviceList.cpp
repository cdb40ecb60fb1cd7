#include "Quorvantis/infra/InfraDeviceList.h"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "NetCore/interfaces/NetInterface.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

// Names compare without regard to case, also beyond ASCII ("Übergabe" and "übergabe" are equal).
int compareIgnoringCase(const std::string& a, const std::string& b) {
    return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT);
}

}  // namespace

std::vector<NetDevice> InfraDeviceList::devices(InfraCategory category, const NetworkMonitor& net) {
    const auto& configured = net.config().devices;
    const auto& primary = net.primaryIP();
    const auto configuredIP = [&](const std::string& ip) {
        return std::any_of(configured.begin(), configured.end(), [&](const NetDevice& d) { return d.ip == ip; });
    };
    std::vector<NetDevice> out;
    for (const auto& device : configured) {
        if (InfraCategory::of(device, net) != std::optional<InfraCategory>(category)) continue;
        if (auto found = primary.find(device.ip); found != primary.end() && configuredIP(found->second)) continue;
        out.push_back(device);
    }
    // Stable, so devices equal in both keys keep their configured order.
    std::stable_sort(out.begin(), out.end(), [](const NetDevice& a, const NetDevice& b) {
        if (const int names = compareIgnoringCase(a.name, b.name); names != 0) return names < 0;
        const auto address = [](const NetDevice& d) { return NetInterface::ipToUInt32(d.ip).value_or(0); };
        return address(a) < address(b);
    });
    return out;
}

std::vector<InfraCategory> InfraDeviceList::presentCategories(const NetworkMonitor& net) {
    std::vector<InfraCategory> out;
    for (const auto& category : InfraCategory::all()) {
        const bool present =
            category.kind() == InfraCategory::Case::switches ||
            std::any_of(net.config().devices.begin(), net.config().devices.end(), [&](const NetDevice& device) {
                return InfraCategory::of(device, net) == std::optional<InfraCategory>(category);
            });
        if (present) out.push_back(category);
    }
    return out;
}

std::string InfraDeviceList::summary(InfraCategory category, const std::vector<NetDevice>& devices,
                                     const NetworkMonitor& net) {
    int online = 0, withSNMP = 0;
    for (const auto& device : devices) {
        auto state = net.states().find(device.id);
        if (state == net.states().end()) continue;
        if (state->second.online == true) ++online;
        if (state->second.snmp) ++withSNMP;
    }
    return fmt::format("{} {} · {} erreichbar · {} mit SNMP", devices.size(), category.title(), online, withSNMP);
}

std::string InfraDeviceList::emptyTitle(InfraCategory category) { return "Keine " + std::string(category.title()); }

std::string InfraDeviceList::emptyDescription(InfraCategory category) {
    if (category.kind() == InfraCategory::Case::switches)
        return "Switch per „+ Gerät“ eintragen und „SNMP abfragen“ aktivieren (Community meist „public“). Gelesen "
               "werden Ports, Auslastung, Fehler, Temperaturen, PoE und LLDP-Nachbarn.";
    return "Keine Geräte dieser Art eingetragen.";
}

}  // namespace qv
