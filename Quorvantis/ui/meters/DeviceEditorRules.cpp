#include "Quorvantis/ui/meters/DeviceEditorRules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>


namespace qv::meditor {

namespace {

std::string editorPathTail(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool editorIsDottedIPv4(const std::string& text) { return NetInterface::ipToUInt32(text).has_value(); }

// 127.0.0.0/8: this computer itself, reached over the loopback device whatever adapters there are,
// so no adapter's subnet can be wrong for it.
bool editorIsLoopback(const std::string& host) {
    const auto ip = NetInterface::ipToUInt32(host);
    return ip && (*ip >> 24) == 127;
}

// Address AND netmask equals host AND netmask, all three dotted IPv4.
bool editorAdapterHoldsHost(const NetInterface& adapter, const std::string& host) {
    const auto address = NetInterface::ipToUInt32(adapter.address), mask = NetInterface::ipToUInt32(adapter.netmask),
               ip = NetInterface::ipToUInt32(host);
    return address && mask && ip && (*address & *mask) == (*ip & *mask);
}

}  // namespace

std::vector<std::pair<std::string, std::vector<DeviceProfile>>> profileGroups(const std::vector<DeviceProfile>& profiles) {
    std::vector<std::pair<std::string, std::vector<DeviceProfile>>> groups;
    for (const auto& profile : profiles) {
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == profile.manufacturer; });
        if (found == groups.end()) groups.push_back({profile.manufacturer, {profile}});
        else found->second.push_back(profile);
    }
    // UTF-8 byte order is code point order.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return groups;
}

DeviceProfile currentProfile(const std::vector<DeviceProfile>& profiles, const std::string& profileID) {
    for (const auto& profile : profiles)
        if (profile.id == profileID) return profile;
    return profiles.empty() ? DeviceProfile{} : profiles.front();
}

void applyProfileDefaults(Device& device, const DeviceProfile& profile, const std::vector<std::string>& ports) {
    device.port = profile.defaultPort;
    device.unitID = profile.defaultUnitID;
    device.baudRate = profile.defaultBaudRate;
    device.parity = profile.defaultParity;
    device.stopBits = profile.defaultStopBits;
    if (!profile.serialOnly) return;
    device.kind = ConnectionKind::rtu;
    pickUSBPort(device, ports);
    if (trimmedSpacesAndTabs(device.name).empty()) device.name = serialOnlyName;
}

void pickUSBPort(Device& device, const std::vector<std::string>& ports) {
    if (!device.serialPath.empty() && std::find(ports.begin(), ports.end(), device.serialPath) != ports.end()) return;
    for (const auto& port : ports)
        if (port.find("usbserial") != std::string::npos || port.find("ttyUSB") != std::string::npos) {
            device.serialPath = port;
            return;
        }
}

std::vector<std::string> profileFooter(const DeviceProfile& profile) {
    std::vector<std::string> lines{"Modelle: " + profile.models};
    if (!profile.notes.empty()) lines.push_back(profile.notes);
    if (!profile.isJanitzaNative) {
        const bool lineVoltages = std::any_of(profile.registers.begin(), profile.registers.end(),
                                              [](const ProfileRegister& r) { return r.id == 19006; });
        lines.push_back(lineVoltages ? "Sternpunkt, Unsymmetrie und Zeigerdiagramm werden aus den Spannungsbeträgen "
                                       "berechnet. Gerätespeicher und Min/Max aus dem Gerät gibt es nur bei Janitza-UMG."
                                     : "Gerätespeicher, Sternpunkt (Profil ohne Leiterspannungen L-L) und Min/Max aus dem "
                                       "Gerät gibt es bei diesem Profil nicht.");
    }
    if (!profile.source.empty()) lines.push_back("Registertabelle: " + profile.source);
    return lines;
}

std::vector<Entry> portEntries(const std::vector<std::string>& ports, const std::string& serialPath) {
    std::vector<Entry> entries{{"\u2013 auswählen \u2013", ""}};
    for (const auto& port : ports) entries.push_back({editorPathTail(port), port});
    if (!serialPath.empty() && std::find(ports.begin(), ports.end(), serialPath) == ports.end())
        entries.push_back({editorPathTail(serialPath) + " (nicht verbunden)", serialPath});
    return entries;
}

std::vector<Entry> adapterEntries(const std::vector<NetInterface>& adapters, const std::string& interfaceName) {
    std::vector<Entry> entries{{"Automatisch (nach Subnetz)", ""}};
    bool listed = false;
    for (const auto& adapter : adapters) {
        entries.push_back({adapter.displayName + " \u00B7 " + adapter.address + " (" + adapter.subnet() + ")", adapter.name});
        listed = listed || adapter.name == interfaceName;
    }
    if (!interfaceName.empty() && !listed) entries.push_back({interfaceName + " (nicht angeschlossen)", interfaceName});
    return entries;
}

std::vector<NetInterface> offeredAdapters(std::vector<NetInterface> interfaces) {
    std::erase_if(interfaces, [](const NetInterface& i) { return i.isPointToPoint; });
    return interfaces;
}

std::optional<Hint> adapterHint(const std::vector<NetInterface>& adapters, const std::string& host,
                                const std::string& interfaceName) {
    if (!interfaceName.empty()) {
        const auto fixed = std::find_if(adapters.begin(), adapters.end(), [&](const auto& a) { return a.name == interfaceName; });
        if (fixed == adapters.end() || !editorIsDottedIPv4(host) || editorIsLoopback(host) ||
            editorAdapterHoldsHost(*fixed, host))
            return std::nullopt;
        return Hint{host + " liegt nicht im Subnetz von " + fixed->displayName + " (" + fixed->subnet() + ").", true};
    }
    std::vector<const NetInterface*> candidates;
    for (const auto& adapter : adapters)
        if (editorAdapterHoldsHost(adapter, host)) candidates.push_back(&adapter);
    if (candidates.size() == 1)
        return Hint{"Automatisch über " + candidates[0]->displayName + " (" + candidates[0]->address + ")", false};
    if (candidates.size() > 1) {
        std::string names;
        for (const auto* c : candidates) names += (names.empty() ? "" : " / ") + c->displayName;
        return Hint{"Automatisch: " + names + " liegen im selben Subnetz – der Rechner nimmt einen davon. Besser fest wählen.", true};
    }
    if (editorIsDottedIPv4(host) && !editorIsLoopback(host))
        return Hint{"Kein Adapter im Subnetz dieser IP – Verbindung läuft über das Standard-Gateway.", true};
    return std::nullopt;
}

std::string intervalLabel(double seconds) {
    std::string number = fmt::format("{:g}", seconds);
    std::replace(number.begin(), number.end(), '.', ',');
    return number + " s";
}

std::string trimmedSpacesAndTabs(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool canSave(const std::string& name) { return !trimmedSpacesAndTabs(name).empty(); }

std::optional<std::string> timeoutProblem(const Device& device) {
    if (device.kind == ConnectionKind::demo || (std::isfinite(device.timeout) && device.timeout > 0)) return std::nullopt;
    return "Der Timeout muss größer als 0 s sein.";
}

void applyBridgeResult(Device& device, const std::string& name, const std::optional<std::string>& address) {
    if (!name.empty()) device.name = name;
    if (address) device.host = *address;
    device.kind = ConnectionKind::tcp;
    if (device.port == 0) device.port = 502;
}

}  // namespace qv::meditor
