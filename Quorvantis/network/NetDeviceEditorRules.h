#pragma once
// What the network device editor does with its working copy: the change rules of its fields (a
// chosen template fills role, SNMP, extra values and an empty name; a switch or UPS role switches
// SNMP on; typing a name other than the one the device reports stops following it), whether the
// copy may be saved or tested, and every text the form shows beside the fields.
//
//   auto copy = device;
//   copy.templateID = "ma-switch";
//   NetDeviceEditorRules::apply(copy, before, {});   // role Switch, SNMP on, name filled in
//   bool ok = NetDeviceEditorRules::canSave(copy);
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/devicenaming/ReportedName.h"

namespace qv {

struct DeviceTemplate;

struct NetDeviceEditorRules {
    // Runs the change rules after `device` changed from `before`: each field that changed starts
    // its rule, and a field a rule changes starts its own rule after it (template, then role, then
    // name). `nameTyped`: the name was changed by typing into the focused name field.
    // `reported`: what the device reports for the working copy now.
    static void apply(NetDevice& device, const NetDevice& before, bool nameTyped,
                      const std::optional<ReportedName>& reported);

    // Save: a name, a dotted IPv4 address, a port of 1 … 65535 (the monitor may read a device over
    // SNMP also while its own switch is off) and, when one is set, an expected VLAN of 1 … 4094
    // (other numbers would wrap to another port or tag).
    static bool canSave(const NetDevice& device);
    static bool validPort(int port) { return port >= 1 && port <= 65535; }
    static bool validVLAN(const std::optional<int>& vlan) { return !vlan || (*vlan >= 1 && *vlan <= 4094); }
    // Test: an address is typed and no test runs.
    static bool canTest(const NetDevice& device, bool testing) { return !device.ip.empty() && !testing; }
    static std::string saveTitle(bool isNew) { return isNew ? "Hinzufügen" : "Sichern"; }

    // The line under the template picker, empty pieces left out, joined by " · ".
    static std::string templateSummary(const DeviceTemplate& deviceTemplate);
    // The MA role picker is offered for the MA templates other than the MA network switch.
    static bool offersMARole(std::string_view templateID);
    static std::string maRoleTitle(MARole role);
    // "Meldet sich als „…“ (SNMP)" with its suffix; none without a reported name.
    static std::optional<std::string> reportedNameLine(const NetDevice& device, const std::optional<ReportedName>& reported);
    // "Netz: –" for an empty address, else "Netz: " and the adapter text of the address.
    static std::string networkFooter(const NetDevice& device, const std::string& adapterText);

    // The entries of "Hängt an": value (none: automatic) and title.
    struct ParentEntry {
        std::optional<std::string> id;
        std::string title;
        bool operator==(const ParentEntry&) const = default;
    };
    static std::vector<ParentEntry> parentEntries(const NetDevice& device, const std::vector<NetDevice>& devices,
                                                  const std::optional<std::string>& autoParentID);

    // "erkannt: 12", red when an expected VLAN is set and differs; none without a detected VLAN.
    struct DetectedVLAN {
        std::string text;
        bool red = false;
        bool operator==(const DetectedVLAN&) const = default;
    };
    static std::optional<DetectedVLAN> detectedVLAN(const NetDevice& device, const std::optional<int>& detected);
    // The expected VLAN as typed: empty is none, digits (an optional minus first) a number; none
    // also for what is no whole number of the int range.
    static std::optional<int> wholeNumber(std::string_view text);
    static std::string numberText(const std::optional<int>& value);

    // The port shows with SNMP on, and also with SNMP off while it keeps the sheet from saving.
    static bool showsPort(const NetDevice& device) { return device.snmp || !validPort(device.snmpPort); }
    // The extra values block shows with SNMP on for every role but UPS.
    static bool showsExtraValues(const NetDevice& device) { return device.snmp && device.role != NetDeviceRole::ups; }

    // Fixed texts of the form.
    static constexpr const char* noTemplate = "Ohne Vorlage";
    static constexpr const char* nameFromDeviceTip =
        "An: Der Name, den das Gerät selbst meldet (MA-Net, sonst SNMP sysName), wird übernommen und folgt "
        "Änderungen. Aus: Der eigene Name bleibt.";
    static constexpr const char* maRoleTip =
        "Master: Alarm, wenn ein anderes Gerät die Session übernimmt. Backup: Alarm, wenn es nicht in der Session "
        "des Masters oder nicht synchron ist.";
    static constexpr const char* monitoredTip =
        "Aus: kein Ping, keine SNMP-Abfrage, keine Meldungen – z. B. WLAN-Geräte, die kommen und gehen. Das Gerät "
        "bleibt in der Liste, damit die Geräte-Suche es nicht neu anlegt.";
    static constexpr const char* dependencyFooter =
        "Fällt das Gerät aus, an dem dieses hängt, gibt es keinen Folgealarm. Weicht das erkannte VLAN vom Soll ab, "
        "meldet Quorvantis „falsches VLAN“.";
    static constexpr const char* extraValuesHint =
        "Je Zeile „Name = OID“ oder „Name = OID × 0,1“. Namen mit „Temp“ werden als Temperatur überwacht.";
    static constexpr const char* snmpFooter =
        "Für Switche und andere SNMP-fähige Geräte: Ports, Auslastung, Fehler, Temperatursensoren, PoE, "
        "LLDP-Nachbarn.";
};

}  // namespace qv
