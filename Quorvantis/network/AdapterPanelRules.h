#pragma once
// What the adapter panel shows, as plain functions: its fixed texts, the two lines of an adapter
// box, the counts of what an adapter reaches, the shared-subnet warning, the VLAN badge colour and
// whether a client may offer the server's own network settings.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"
#include "NetCore/nodes/ArtNodeState.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/meters/Device.h"
#include "Quorvantis/network/NetConfig.h"

namespace qv::adapterpanel {

inline constexpr std::string_view explanation =
    "Mehrere Adapter anhaken und jedem eine Aufgabe geben. Art-Net, sACN, MA-Net und RDM laufen nur über "
    "„Licht“-Adapter, PTP über „Audio/Video“ – „Alles“ nimmt an allem teil. Ping, SNMP und Modbus gehen immer "
    "über den Adapter, in dessen Netz das Gerät liegt. Je Licht-Adapter wählbar, welche Protokolle er liest – "
    "MA-Net und Art-Net laufen meist in getrennten Netzen.";
inline constexpr std::string_view refreshTooltip = "Adapter neu einlesen";
inline constexpr std::string_view labelPlaceholder = "Bezeichnung, z. B. Licht-Netz FOH";
inline constexpr std::string_view igmpTitle = "IGMP-Querier erwarten";
inline constexpr std::string_view igmpTooltip =
    "Nur anhaken, wenn die Switche in diesem Netz IGMP-Snooping nutzen (z. B. Dante, sACN-Multicast). Dann meldet "
    "Quorvantis, wenn kein Querier da ist – ohne Haken nie.";
inline constexpr std::string_view readsWord = "liest";
inline constexpr std::string_view serverNetworkTitle = "Pi-Netzwerk verwalten …";
inline constexpr std::string_view serverNetworkTooltip =
    "Adapter und VLANs des Servers anlegen und ändern (IP, MTU) – jede Änderung wird bestätigt, sonst nimmt der "
    "Server sie zurück";
inline constexpr std::string_view vlanTitle = "VLAN anlegen …";
inline constexpr std::string_view vlanTooltip =
    "VLAN-Adapter legt der Rechner an – Quorvantis erkennt sie danach automatisch mit Tag und Namen";
inline constexpr std::string_view allWiredTitle = "Alle Kabel-Adapter";
inline constexpr std::string_view allWiredTooltip =
    "WLAN, Thunderbolt-Brücke, iPhone-USB und Bluetooth nimmt Quorvantis nie automatisch – bei Bedarf einzeln anhaken";
inline constexpr std::string_view cancelTitle = "Abbrechen";
inline constexpr std::string_view applyTitle = "Übernehmen";
inline constexpr std::string_view warningSymbol = "exclamationmark.triangle.fill";

// "Netzwerkadapter des Servers" on a client, else "Netzwerkadapter".
std::string title(bool client);

// First line of a box: the display name, with " · VPN" for a point-to-point adapter.
std::string adapterTitle(const NetInterface& adapter);
// Second line: name · addresses joined by ", " · subnet.
std::string adapterDetail(const NetInterface& adapter);
// "VLAN <tag>" for a VLAN adapter.
std::optional<std::string> vlanBadge(const NetInterface& adapter);
// The switch front panel's colour of a VLAN as "#rrggbb": grey below 2 and without tag, else the
// twelve-colour palette from VLAN 2 on (red, green, blue, yellow, purple, orange, teal, pink, brown,
// mint, cyan, indigo), repeating.
std::string vlanColour(std::optional<int> vlan);

// Whether X lies in the network of the adapter (its primary address and netmask); false as soon as
// one of the three is no dotted IPv4 address.
bool inNetwork(const NetInterface& adapter, const std::string& address);
// "2 Nodes · 1 Messgeräte": the heard Art-Net nodes, configured devices and Modbus TCP meters in the
// adapter's network; zero counts are left out, all zero gives the empty text.
std::string counts(const NetInterface& adapter, const std::vector<ArtNodeState>& nodes,
                   const std::vector<NetDevice>& devices, const std::vector<Device>& meters);

// One text per pair of ticked adapters (in list order) that share a subnet.
std::vector<std::string> overlapping(const std::vector<NetInterface>& interfaces, const std::set<std::string>& selected);
// The whole warning for those texts; empty without any.
std::string overlapWarning(const std::vector<std::string>& texts);

// Whether the server's hello names the action that manages its own network ("net.adapters").
bool serverManagesNetwork(const std::map<std::string, std::string>& serverInfo);

}  // namespace qv::adapterpanel
