#include "Quorvantis/devicenaming/DeviceTemplate.h"

#include <algorithm>

namespace qv {
namespace {

using Role = NetDeviceRole;
using Sev = NetSeverity;
constexpr std::optional<double> none = std::nullopt;

DeviceTemplate row(const char* id, const char* group, const char* name, Role role, bool snmp, Sev offline,
                   std::optional<double> latencyMs = none, std::optional<double> lossPercent = none,
                   const char* vlanHint = "", const char* hint = "") {
    return {id, group, name, role, snmp, offline, latencyMs, lossPercent, "", vlanHint, hint};
}

std::vector<DeviceTemplate> catalogue() {
    constexpr bool snmp = true, ping = false;
    return {
        row("luminex-gigacore", "Netzwerk", "Luminex GigaCore", Role::networkSwitch, snmp, Sev::disaster, none, none, "",
            "SNMP in der GigaCore-Weboberfläche einschalten (Lesen, „public“). Gruppen, Trunks/ISL, PoE und "
            "Temperaturen werden gelesen."),
        row("netgear-av", "Netzwerk", "Netgear AV (M4250/M4300/M4350)", Role::networkSwitch, snmp, Sev::disaster, none,
            none, "", "SNMP v2c lesend aktivieren. AV-Profile (Dante, Q-SYS, Art-Net) erscheinen als VLANs."),
        row("cisco-business", "Netzwerk", "Cisco Business / SG / CBS", Role::networkSwitch, snmp, Sev::disaster),
        row("ma-switch", "Netzwerk", "MA Network Switch", Role::networkSwitch, snmp, Sev::disaster, none, none, "MA-Net"),
        row("yamaha-swp", "Netzwerk", "Yamaha SWP1 / SWR", Role::networkSwitch, snmp, Sev::disaster, none, none, "Dante"),
        row("unifi-switch", "Netzwerk", "Ubiquiti UniFi Switch (USW)", Role::networkSwitch, snmp, Sev::disaster, none,
            none, "", "SNMP im UniFi-Controller einschalten: Einstellungen → System → SNMP (v1/v2c, Community)."),
        row("unifi-gateway", "Netzwerk", "Ubiquiti UniFi Gateway (UDM / UCG / UXG)", Role::other, snmp, Sev::high, 80,
            none, "",
            "Router/Firewall – fällt es aus, fehlt meist nur Internet und DHCP. SNMP im UniFi-Controller einschalten."),
        row("unifi-ap", "Netzwerk", "Ubiquiti UniFi Access Point", Role::other, snmp, Sev::high, none, none, "",
            "SNMP im UniFi-Controller einschalten. Gelesen werden SSIDs je Funkband, Kanal und Clients."),
        row("switch-managed", "Netzwerk", "Switch (managed, SNMP)", Role::networkSwitch, snmp, Sev::disaster),
        row("switch-unmanaged", "Netzwerk", "Switch / Access Point (nur Ping)", Role::networkSwitch, ping, Sev::high),
        row("router-fw", "Netzwerk", "Router / Firewall / Internet", Role::other, ping, Sev::average, 80),
        row("ma3-console", "Licht", "grandMA3 Pult", Role::console, snmp, Sev::disaster, none, none, "MA-Net",
            "Ping und SNMP (lesend) wie gewohnt; zusätzlich werden Name, Session, Showfile und Version passiv aus dem "
            "MA-Net gelesen."),
        row("ma3-onpc", "Licht", "grandMA3 onPC / Command Wing", Role::console, snmp, Sev::high, none, none, "MA-Net"),
        row("ma3-pu", "Licht", "grandMA3 Processing Unit", Role::console, snmp, Sev::disaster, none, none, "MA-Net"),
        row("ma3-node", "Licht", "grandMA3 xPort / DMX Node", Role::node, snmp, Sev::high, none, none, "MA-Net"),
        row("ma2-console", "Licht", "grandMA2 Pult", Role::console, snmp, Sev::disaster, none, none, "MA-Net"),
        row("ma2-npu", "Licht", "grandMA2 NPU", Role::console, snmp, Sev::disaster, none, none, "MA-Net"),
        row("ma2-node", "Licht", "MA 8Port / 4Port / 2Port Node (MA-Net2)", Role::node, snmp, Sev::high, none, none,
            "MA-Net",
            "Die Port-Belegung (Universum je DMX-Port) liest Quorvantis passiv aus der MA-Net2-Ankündigung des Nodes."),
        row("chamsys", "Licht", "ChamSys MagicQ", Role::console, ping, Sev::disaster),
        row("etc-eos", "Licht", "ETC Eos / Gio / Ion", Role::console, ping, Sev::disaster),
        row("hog", "Licht", "High End Hog 4", Role::console, ping, Sev::disaster),
        row("avolites", "Licht", "Avolites (Titan)", Role::console, ping, Sev::disaster),
        row("luminode", "Licht", "Luminex LumiNode", Role::node, snmp, Sev::high, none, none, "Art-Net/sACN"),
        row("swisson", "Licht", "Swisson XND", Role::node, ping, Sev::high, none, none, "Art-Net/sACN"),
        row("elc", "Licht", "ELC dmXLAN Node", Role::node, ping, Sev::high, none, none, "Art-Net/sACN"),
        row("dmx-node", "Licht", "Art-Net/sACN-Node (sonstige)", Role::node, ping, Sev::high, none, none, "Art-Net/sACN"),
        row("robospot", "Licht", "Robe RoboSpot BaseStation", Role::robospot, ping, Sev::high),
        row("followme", "Licht", "Follow-Me / Zactrack", Role::robospot, ping, Sev::high),
        row("digico", "Audio", "DiGiCo SD / Quantum", Role::audio, ping, Sev::disaster, 10, 1),
        row("yamaha-desk", "Audio", "Yamaha CL / QL / Rivage", Role::audio, ping, Sev::disaster, 10, 1, "Dante"),
        row("ah-dlive", "Audio", "Allen & Heath dLive / Avantis", Role::audio, ping, Sev::disaster, 10, 1),
        row("dante", "Audio", "Dante-Gerät (Stagebox, Interface)", Role::audio, ping, Sev::high, 5, 1, "Dante",
            "Dante reagiert empfindlich auf Paketverlust und Verzögerung – Schwellen sind enger eingestellt."),
        row("shure-wireless", "Audio", "Shure Axient / ULX-D Empfänger", Role::audio, ping, Sev::high),
        row("sennheiser-wireless", "Audio", "Sennheiser EW-DX / 6000 Empfänger", Role::audio, ping, Sev::high),
        row("amp-dnb", "Audio", "d&b Endstufe (D80/D40/40D)", Role::audio, ping, Sev::high),
        row("amp-lacoustics", "Audio", "L-Acoustics LA12X / LA7.16", Role::audio, ping, Sev::high),
        row("intercom-riedel", "Audio", "Riedel Bolero / Artist", Role::audio, ping, Sev::disaster, 10, 1),
        row("intercom-clearcom", "Audio", "Clear-Com FreeSpeak / Arcadia", Role::audio, ping, Sev::disaster, 10, 1),
        row("disguise", "Video", "disguise Server", Role::media, ping, Sev::disaster),
        row("pixera", "Video", "Pixera / Resolume / Medienserver", Role::media, ping, Sev::disaster),
        row("led-processor", "Video", "LED-Prozessor (Brompton, NovaStar)", Role::video, ping, Sev::high),
        row("projector", "Video", "Projektor (Barco, Christie, Panasonic)", Role::video, ping, Sev::high),
        row("atem", "Video", "Blackmagic ATEM / Bildmischer", Role::video, ping, Sev::disaster),
        row("ndi", "Video", "NDI-Gerät / Kamera", Role::video, ping, Sev::average, none, none, "NDI"),
        row("ups-apc", "Strom & Rigging", "APC Smart-UPS (Netzwerkkarte)", Role::ups, snmp, Sev::high),
        row("ups-eaton", "Strom & Rigging", "Eaton / Riello / Socomec USV", Role::ups, snmp, Sev::high),
        row("kinesys", "Strom & Rigging", "Kinesys / Movecat (Kettenzüge)", Role::other, ping, Sev::disaster),
        row("other", "Sonstiges", "Laptop / Sonstiges", Role::other, ping, Sev::warning),
    };
}

}  // namespace

const std::vector<DeviceTemplate>& DeviceTemplate::all() {
    static const std::vector<DeviceTemplate> templates = catalogue();
    return templates;
}

const DeviceTemplate* DeviceTemplate::find(std::string_view id) {
    const auto& templates = all();
    auto it = std::find_if(templates.begin(), templates.end(), [&](const DeviceTemplate& t) { return t.id == id; });
    return it == templates.end() ? nullptr : &*it;
}

std::vector<std::string> DeviceTemplate::groups() {
    std::vector<std::string> names;
    for (const auto& t : all())
        if (std::find(names.begin(), names.end(), t.group) == names.end()) names.push_back(t.group);
    return names;
}

}  // namespace qv
