// The device editor's change rules, save and test conditions, and the texts beside its fields.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/devicenaming/DeviceTemplate.h"
#include "Quorvantis/network/NetDeviceEditorRules.h"

namespace qv {
namespace {

using Rules = NetDeviceEditorRules;

NetDevice named(std::string name, std::string ip = "10.0.0.2") {
    NetDevice device;
    device.name = std::move(name);
    device.ip = std::move(ip);
    return device;
}

// Changes the copy as a control would and runs the rules.
NetDevice changed(NetDevice device, const std::function<void(NetDevice&)>& edit, bool typed = false,
                  std::optional<ReportedName> reported = std::nullopt) {
    const NetDevice before = device;
    edit(device);
    Rules::apply(device, before, typed, reported);
    return device;
}

TEST(NetDeviceEditorRules, ChoosingATemplate) {
    NetDevice start = named("");
    start.role = NetDeviceRole::other;
    start.extraOIDs = "Temp = 1.3.6.1.4.1.9";
    NetDevice withName = start;
    withName.name = "FOH";
    NetDevice knownSwitch = start;
    knownSwitch.role = NetDeviceRole::networkSwitch;
    NetDevice typedTemplate = withName;
    typedTemplate.templateID = "luminex-gigacore";
    typedTemplate.role = NetDeviceRole::audio;
    typedTemplate.snmp = true;
    const struct {
        const char* what;
        NetDevice device;
        std::string templateID;
        NetDeviceRole role;
        bool snmp;
        std::string name;
    } cases[] = {
        {"empty name takes the template's", start, "luminex-gigacore", NetDeviceRole::networkSwitch, true, "Luminex GigaCore"},
        {"a name is kept", withName, "dante", NetDeviceRole::audio, false, "FOH"},
        {"the role rule runs after: a ping switch ends with SNMP on", start, "switch-unmanaged",
         NetDeviceRole::networkSwitch, true, "Switch / Access Point (nur Ping)"},
        {"the role was already that one: SNMP stays off", knownSwitch, "switch-unmanaged", NetDeviceRole::networkSwitch,
         false, "Switch / Access Point (nur Ping)"},
        {"a UPS template", start, "ups-apc", NetDeviceRole::ups, true, "APC Smart-UPS (Netzwerkkarte)"},
        {"no template only empties the id", typedTemplate, "", NetDeviceRole::audio, true, "FOH"},
        {"an unknown id changes nothing else", typedTemplate, "gibt-es-nicht", NetDeviceRole::audio, true, "FOH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto after = changed(c.device, [&](NetDevice& d) { d.templateID = c.templateID; });
        EXPECT_EQ(after.templateID, c.templateID);
        EXPECT_EQ(after.role, c.role);
        EXPECT_EQ(after.snmp, c.snmp);
        EXPECT_EQ(after.name, c.name);
        // No built-in template brings extra values: what was typed stays.
        EXPECT_EQ(after.extraOIDs, c.device.extraOIDs);
        // The template's name filled in by the rule never counts as typing.
        EXPECT_EQ(after.nameFromDevice, c.device.nameFromDevice);
    }
}

TEST(NetDeviceEditorRules, ChoosingATypeSwitchesSNMPOnForSwitchesAndUPS) {
    for (const auto role : allNetDeviceRoles()) {
        SCOPED_TRACE(std::string(rawValue(role)));
        NetDevice device = named("A");
        device.role = role == NetDeviceRole::other ? NetDeviceRole::node : NetDeviceRole::other;
        const auto after = changed(device, [&](NetDevice& d) { d.role = role; });
        EXPECT_EQ(after.snmp, role == NetDeviceRole::networkSwitch || role == NetDeviceRole::ups);
        // The user can switch it off again: that change starts no rule.
        EXPECT_FALSE(changed(after, [](NetDevice& d) { d.snmp = false; }).snmp);
    }
}

TEST(NetDeviceEditorRules, TypingANameOtherThanTheReportedOneStopsFollowing) {
    const ReportedName reported{"Pult 1", "MA-Net"};
    const struct {
        const char* what;
        bool typed;
        bool following;
        std::optional<ReportedName> reported;
        std::string typedName;
        bool followsAfter;
    } cases[] = {
        {"typed, differs", true, true, reported, "Pult", false},
        {"typed, equals the reported name", true, true, reported, "Pult 1", true},
        {"typed, nothing reported", true, true, std::nullopt, "Pult", true},
        {"not typed (set by a rule or the program)", false, true, reported, "Pult", true},
        {"already off", true, false, reported, "Pult", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NetDevice device = named("Pult 1");
        device.nameFromDevice = c.following;
        const auto after = changed(device, [&](NetDevice& d) { d.name = c.typedName; }, c.typed, c.reported);
        EXPECT_EQ(after.nameFromDevice, c.followsAfter);
        EXPECT_EQ(after.name, c.typedName);
    }
}

TEST(NetDeviceEditorRules, SaveAndTestConditions) {
    const auto with = [](const std::function<void(NetDevice&)>& edit) {
        NetDevice device = named("A", "10.0.0.1");
        edit(device);
        return device;
    };
    const struct {
        const char* what;
        NetDevice device;
        bool save;
        bool test;
    } cases[] = {
        {"name and address", with([](NetDevice&) {}), true, true},
        {"no name", with([](NetDevice& d) { d.name.clear(); }), false, true},
        {"no address", with([](NetDevice& d) { d.ip.clear(); }), false, false},
        {"three parts", with([](NetDevice& d) { d.ip = "10.0.0"; }), false, true},
        {"a host name", with([](NetDevice& d) { d.ip = "switch.local"; }), false, true},
        {"IPv6", with([](NetDevice& d) { d.ip = "fe80::1"; }), false, true},
        {"a part above 255", with([](NetDevice& d) { d.ip = "10.0.0.256"; }), false, true},
        {"blank around the address", with([](NetDevice& d) { d.ip = " 10.0.0.1"; }), false, true},
        {"port 0 with SNMP", with([](NetDevice& d) { d.snmp = true; d.snmpPort = 0; }), false, true},
        {"port 65536 with SNMP", with([](NetDevice& d) { d.snmp = true; d.snmpPort = 65536; }), false, true},
        {"negative port with SNMP", with([](NetDevice& d) { d.snmp = true; d.snmpPort = -161; }), false, true},
        {"port 1 and 65535", with([](NetDevice& d) { d.snmp = true; d.snmpPort = 65535; }), true, true},
        {"a bad port while SNMP is off (automatic readings use it)", with([](NetDevice& d) { d.snmpPort = 70000; }),
         false, true},
        {"VLAN 0", with([](NetDevice& d) { d.vlan = 0; }), false, true},
        {"VLAN 4095", with([](NetDevice& d) { d.vlan = 4095; }), false, true},
        {"VLAN 4097 (would wrap to 1)", with([](NetDevice& d) { d.vlan = 4097; }), false, true},
        {"VLAN 1 and 4094", with([](NetDevice& d) { d.vlan = 4094; }), true, true},
        {"no VLAN", with([](NetDevice& d) { d.vlan.reset(); }), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rules::canSave(c.device), c.save);
        EXPECT_EQ(Rules::canTest(c.device, false), c.test);
        EXPECT_FALSE(Rules::canTest(c.device, true));  // never while a test runs
    }
    EXPECT_TRUE(Rules::validPort(1));
    EXPECT_TRUE(Rules::validVLAN(1));
    EXPECT_EQ(Rules::saveTitle(true), "Hinzufügen");
    EXPECT_EQ(Rules::saveTitle(false), "Sichern");
}

TEST(NetDeviceEditorRules, TemplateSummaryLeavesEmptyPiecesOut) {
    DeviceTemplate t;
    t.offline = NetSeverity::disaster;
    DeviceTemplate full = t;
    full.offline = NetSeverity::high;
    full.latencyMs = 10.9;
    full.lossPercent = 1.5;
    full.vlanHint = "Dante";
    full.hint = "Schwellen enger.";
    DeviceTemplate latencyOnly = t;
    latencyOnly.offline = NetSeverity::average;
    latencyOnly.latencyMs = 80;
    const struct {
        DeviceTemplate deviceTemplate;
        std::string summary;
    } cases[] = {
        {t, "Ausfall: Katastrophe"},
        {full, "Ausfall: Hoch · Ping ≤ 10 ms · Verlust ≤ 1 % · typisches Netz: Dante · Schwellen enger."},
        {latencyOnly, "Ausfall: Mittel · Ping ≤ 80 ms"},
    };
    for (const auto& c : cases) EXPECT_EQ(Rules::templateSummary(c.deviceTemplate), c.summary);
    // From the catalogue.
    EXPECT_EQ(Rules::templateSummary(*DeviceTemplate::find("dante")),
              "Ausfall: Hoch · Ping ≤ 5 ms · Verlust ≤ 1 % · typisches Netz: Dante · Dante reagiert empfindlich auf "
              "Paketverlust und Verzögerung – Schwellen sind enger eingestellt.");
}

TEST(NetDeviceEditorRules, MARolePickerAndTitles) {
    const std::pair<const char*, bool> cases[] = {
        {"ma3-console", true}, {"ma2-node", true}, {"ma3-onpc", true}, {"ma-switch", false},
        {"", false},           {"luminex-gigacore", false}, {"ma", true}, {"MA3-console", false},
    };
    for (const auto& [id, offered] : cases) EXPECT_EQ(Rules::offersMARole(id), offered) << id;
    EXPECT_EQ(Rules::maRoleTitle(MARole::none), "keine");
    EXPECT_EQ(Rules::maRoleTitle(MARole::master), "Master");
    EXPECT_EQ(Rules::maRoleTitle(MARole::backup), "Backup");
}

TEST(NetDeviceEditorRules, ReportedNameLineAndNetworkFooter) {
    const ReportedName reported{"FOH-Switch", "SNMP"};
    const struct {
        bool following;
        std::string name;
        std::optional<ReportedName> reported;
        std::optional<std::string> line;
    } cases[] = {
        {true, "FOH-Switch", reported, "Meldet sich als „FOH-Switch“ (SNMP)"},
        {true, "Switch 1", reported, "Meldet sich als „FOH-Switch“ (SNMP) – wird übernommen"},
        {false, "Switch 1", reported, "Meldet sich als „FOH-Switch“ (SNMP) – eigener Name bleibt"},
        {false, "FOH-Switch", reported, "Meldet sich als „FOH-Switch“ (SNMP) – eigener Name bleibt"},
        {true, "Switch 1", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        NetDevice device = named(c.name);
        device.nameFromDevice = c.following;
        EXPECT_EQ(Rules::reportedNameLine(device, c.reported), c.line) << c.name;
    }
    EXPECT_EQ(Rules::networkFooter(named("A", ""), "geroutet"), "Netz: –");
    EXPECT_EQ(Rules::networkFooter(named("A", "10.0.0.7"), "Ethernet 1 (10.0.0.0/24)"), "Netz: Ethernet 1 (10.0.0.0/24)");
    EXPECT_EQ(Rules::networkFooter(named("A", "10.0.0"), "geroutet"), "Netz: geroutet");
}

TEST(NetDeviceEditorRules, ParentEntriesNeverHoldTheEditedDevice) {
    const NetDevice a = named("Core", "10.0.0.1");
    const NetDevice b = named("Bühne", "10.0.0.2");
    const NetDevice edited = named("Node", "10.0.0.3");
    const std::vector<NetDevice> configured{a, edited, b};
    using Entry = Rules::ParentEntry;
    const struct {
        const char* what;
        NetDevice device;
        std::optional<std::string> autoParent;
        std::vector<Entry> entries;
    } cases[] = {
        {"configured device, found parent", edited, a.id,
         {{std::nullopt, "automatisch (Core)"}, {a.id, "Core"}, {b.id, "Bühne"}}},
        {"no parent found", edited, std::nullopt,
         {{std::nullopt, "automatisch (Netzwerkkarte)"}, {a.id, "Core"}, {b.id, "Bühne"}}},
        {"a found parent that is not configured", edited, std::string("fremd"),
         {{std::nullopt, "automatisch (Netzwerkkarte)"}, {a.id, "Core"}, {b.id, "Bühne"}}},
        {"a new device lists every configured one", named("Neu"), std::nullopt,
         {{std::nullopt, "automatisch (Netzwerkkarte)"}, {a.id, "Core"}, {edited.id, "Node"}, {b.id, "Bühne"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Rules::parentEntries(c.device, configured, c.autoParent), c.entries) << c.what;
}

TEST(NetDeviceEditorRules, DetectedVLANAndNumberField) {
    using Detected = Rules::DetectedVLAN;
    const struct {
        std::optional<int> expected;
        std::optional<int> detected;
        std::optional<Detected> shown;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {10, std::nullopt, std::nullopt},
        {std::nullopt, 20, Detected{"erkannt: 20", false}},
        {20, 20, Detected{"erkannt: 20", false}},
        {10, 20, Detected{"erkannt: 20", true}},
    };
    for (const auto& c : cases) {
        NetDevice device = named("A");
        device.vlan = c.expected;
        EXPECT_EQ(Rules::detectedVLAN(device, c.detected), c.shown);
    }
    const std::pair<const char*, std::optional<int>> numbers[] = {
        {"", std::nullopt}, {"12", 12},          {"0", 0},           {"-3", -3},
        {"4x", std::nullopt}, {" 5", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [text, value] : numbers) EXPECT_EQ(Rules::wholeNumber(text), value) << text;
    EXPECT_EQ(Rules::numberText(std::nullopt), "");
    EXPECT_EQ(Rules::numberText(4094), "4094");
}

TEST(NetDeviceEditorRules, PortShowsWithSNMPOrWhileItBlocksSaving) {
    const struct {
        bool snmp;
        int port;
        bool shown;
    } cases[] = {{false, 161, false}, {true, 161, true}, {false, 0, true}, {false, 65536, true}, {true, 0, true}};
    for (const auto& c : cases) {
        NetDevice device = named("A");
        device.snmp = c.snmp;
        device.snmpPort = c.port;
        EXPECT_EQ(Rules::showsPort(device), c.shown) << c.snmp << " " << c.port;
    }
}

TEST(NetDeviceEditorRules, ExtraValuesShowWithSNMPForEveryRoleButUPS) {
    for (const auto role : allNetDeviceRoles())
        for (const bool snmp : {false, true}) {
            NetDevice device = named("A");
            device.role = role;
            device.snmp = snmp;
            EXPECT_EQ(Rules::showsExtraValues(device), snmp && role != NetDeviceRole::ups) << rawValue(role);
        }
}

}  // namespace
}  // namespace qv
