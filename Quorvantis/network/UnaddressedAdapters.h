#pragma once
// The host's adapters that cannot be used for lack of an IPv4 address, with the reason in plain
// words, and the texts of the help for creating a VLAN adapter. The listing itself blocks (it reads
// the system's adapter tables), so callers run search() off the main queue.
//
//   runInBackground([known] { return unaddressed::search(known); },
//                   [panel](std::vector<NetInterface::Adapter> found) { panel->show(found); });
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "NetCore/interfaces/NetInterface.h"

namespace qv::unaddressed {

inline constexpr std::string_view heading = "Ohne IP-Adresse (nicht nutzbar)";
inline constexpr std::string_view hint =
    "Ohne DHCP im Netz braucht der Adapter eine feste IP im Show-Netz (z. B. 2.x.x.x/8 für Art-Net oder das "
    "Subnetz der Switche). Danach hier auf ↻ klicken.";
inline constexpr std::string_view settingsTitle = "Netzwerk-Einstellungen …";
inline constexpr std::string_view vlanHeading = "VLAN-Adapter anlegen";
inline constexpr std::string_view vlanSteps =
    "1. Systemeinstellungen → Netzwerk → „…“ (unten) → Virtuelle Schnittstellen verwalten → + → Neues VLAN\n"
    "2. Name (z. B. „Strom“), Tag (z. B. 20) und den Kabel-Adapter zum Switch-Trunk wählen\n"
    "3. Das neue VLAN in der Netzwerkliste anklicken → Details → TCP/IP: manuell, feste IP im Strom-Netz\n"
    "4. Hier auf ↻, anhaken und als Aufgabe „Strom“ wählen";
inline constexpr std::string_view vlanSettingsTitle = "Netzwerk-Einstellungen öffnen";

// The adapters without IPv4 address that the monitor does not know yet (`known`: its adapter
// names), in the given order; a Thunderbolt adapter without link and without VLAN tag is left out.
std::vector<NetInterface::Adapter> filter(const std::vector<NetInterface::Adapter>& all,
                                          const std::set<std::string>& known);
// filter() over the host's adapters (NetInterface::allAdapters()). Blocking.
std::vector<NetInterface::Adapter> search(const std::set<std::string>& known);

// "<device> · kein Link", " · Kabel steckt, aber keine IP-Adresse", a VLAN's reason.
std::string stateText(const NetInterface::Adapter& adapter);
// Whether the hint with the settings button stands below the list: some entry has link or a VLAN tag.
bool showsHint(const std::vector<NetInterface::Adapter>& adapters);

// The program that edits the system's network connections, when it is installed: the first
// "nm-connection-editor" found along `path` (a PATH value). Without it the settings buttons are hidden.
std::optional<std::string> settingsProgram(std::string_view path);

}  // namespace qv::unaddressed
