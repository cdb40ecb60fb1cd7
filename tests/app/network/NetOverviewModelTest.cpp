// The network overview's tiles, problem lines and adapter rows, worked out from plain pictures of
// the monitor; one case takes its picture from a real monitor to see the address grouping.
#include "Quorvantis/network/NetOverviewModel.h"

#include "UniverseStateBuilders.h"
#include "NetworkTestSupport.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/NetConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::netoverviewmodel_test {
namespace {

using namespace std::chrono_literals;
using Model = NetOverviewModel;

const Clock::WallTime now = test::universeNow;

NetDevice device(std::string name, std::string ip, NetDeviceRole role = NetDeviceRole::node, bool snmp = false) {
    NetDevice d;
    d.name = std::move(name);
    d.ip = std::move(ip);
    d.role = role;
    d.snmp = snmp;
    return d;
}

using test::sender;
using test::universe;

ArtNodeState node(std::string ip, std::string shortName = "Node") {
    ArtNodeState n;
    n.ip = std::move(ip);
    n.shortName = std::move(shortName);
    return n;
}

// A picture with devices whose reachability is given alongside.
struct Picture {
    NetOverviewInput in;
    Picture() {
        in.isRunning = true;
        in.now = now;
    }
    NetDevice& add(NetDevice d, std::optional<bool> online) {
        in.config.devices.push_back(d);
        if (d.monitored) {
            in.physicalDevices.push_back(d);
            in.physicallyOnline.push_back(online);
        }
        return in.config.devices.back();
    }
    Model build() const { return Model::build(in); }
};

const NetOverviewTile& tile(const Model& model, const std::string& title) {
    for (const auto& t : model.tiles)
        if (t.title == title) return t;
    throw std::runtime_error("no tile " + title);
}

std::vector<std::string> lines(const Model& model) {
    std::vector<std::string> texts;
    for (const auto& p : model.problems) texts.push_back(p.text);
    return texts;
}

TEST(NetOverviewModelTest, StoppedAndEmptyShowsTheNoteAndTheEmptyTiles) {
    NetOverviewInput in;
    in.now = now;
    const auto model = Model::build(in);
    EXPECT_TRUE(model.stoppedNote);
    EXPECT_TRUE(model.problems.empty());
    EXPECT_TRUE(model.adapters.empty());
    const std::vector<NetOverviewTile> expected = {
        {"Geräte online", "0 / 0", "checkmark.circle", StatusLevel::ok, ""},
        {"Art-Net-Nodes", "0", "point.3.connected.trianglepath.dotted", std::nullopt, ""},
        {"DMX-Quellen", "0", "slider.horizontal.below.rectangle", std::nullopt, ""},
        {"Universen", "0", "square.grid.3x3", StatusLevel::ok, "keine Konflikte"},
        {"Switche", "0 / 0", "network", StatusLevel::ok, "Temperatur ok"},
        {"USV", "–", "minus.plus.batteryblock", std::nullopt, "keine USV eingetragen"},
        {"MA-Net", "0", "slider.horizontal.below.rectangle", std::nullopt, ""},
        {"PTP-Takt", "–", "metronome", std::nullopt, "kein Takt gesehen"},
        {"IGMP-Querier", "–", "arrow.triangle.branch", std::nullopt, "aus"},
        {"Adressen", "0", "number", StatusLevel::ok, "keine Referenz"},
        {"Dante / NDI", "0 / 0", "hifispeaker", std::nullopt, ""},
    };
    EXPECT_EQ(model.tiles, expected);
    in.isRunning = true;
    EXPECT_FALSE(Model::build(in).stoppedNote);
}

TEST(NetOverviewModelTest, DevicesOnlineCountsOnlyKnownAnswers) {
    struct Case {
        const char* name;
        std::vector<std::optional<bool>> online;
        std::string value;
        StatusLevel level;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {"not answered yet", {true, std::nullopt}, "1 / 2", StatusLevel::ok, {}},
        {"one offline", {true, false, std::nullopt}, "1 / 3", StatusLevel::bad, {"Gerät 1 (10.0.1.21) nicht erreichbar"}},
        {"two offline in order", {false, false}, "0 / 2", StatusLevel::bad,
         {"Gerät 0 (10.0.1.20) nicht erreichbar", "Gerät 1 (10.0.1.21) nicht erreichbar"}},
    };
    for (const auto& c : cases) {
        Picture p;
        for (std::size_t i = 0; i < c.online.size(); ++i)
            p.add(device("Gerät " + std::to_string(i), "10.0.1." + std::to_string(20 + i)), c.online[i]);
        const auto model = p.build();
        EXPECT_EQ(tile(model, "Geräte online").value, c.value) << c.name;
        EXPECT_EQ(tile(model, "Geräte online").level, c.level) << c.name;
        EXPECT_EQ(lines(model), c.problems) << c.name;
        if (!c.problems.empty()) EXPECT_EQ(model.problems[0].symbol, "wifi.slash");
    }
}

TEST(NetOverviewModelTest, SendersAndUniverseConflicts) {
    Picture p;
    p.in.universes = {
        universe(NetProtocol::artnet, 1, {sender("Pult", "10.0.0.1", std::nullopt), sender("Zweit", "10.0.0.2", std::nullopt)}),
        universe(NetProtocol::sacn, 1, {sender("Pult A", "10.0.0.1", 100), sender("Backup", "10.0.0.3", 100),
                                        sender("Alt", "10.0.0.9", 100, 5s)}),
        universe(NetProtocol::sacn, 2, {sender("Pult A", "10.0.0.1", 100), sender("Pult A", "10.0.0.4", 50)}),
    };
    const auto model = p.build();
    // Pult/10.0.0.1, Zweit, Pult A/10.0.0.1, Backup, Pult A/10.0.0.4; the stale sender counts not.
    EXPECT_EQ(tile(model, "DMX-Quellen").value, "5");
    EXPECT_EQ(tile(model, "Universen"), (NetOverviewTile{"Universen", "3", "square.grid.3x3", StatusLevel::bad, "2 Konflikt(e)"}));
    EXPECT_EQ(lines(model), (std::vector<std::string>{"Art-Net 1 (0:0:1): Pult [–] ↔ Zweit [–]",
                                                      "sACN 1: Pult A [100] ↔ Backup [100]"}));
    EXPECT_EQ(model.problems[1].symbol, "exclamationmark.2");
    EXPECT_EQ(model.problems[1].tone, Model::Tone::red);
}

TEST(NetOverviewModelTest, ArtNetConsolesCaption) {
    struct Case {
        const char* name;
        int consoles;
        bool subscribe;
        bool sender;
        std::string caption;
    };
    const std::vector<Case> cases = {
        {"no console", 0, false, false, ""},
        {"console, no sender, no subscription", 1, false, false, "1 Art-Net-Pult(e) · Unicast"},
        {"subscription on", 1, true, false, "1 Art-Net-Pult(e)"},
        {"a sender is heard", 2, false, true, "2 Art-Net-Pult(e)"},
    };
    for (const auto& c : cases) {
        Picture p;
        p.in.config.artnetSubscribe = c.subscribe;
        for (int i = 0; i < c.consoles; ++i) p.in.extras.artControllers.push_back({"10.0.0." + std::to_string(i), "", {}, "", 0});
        if (c.sender) p.in.universes.push_back(universe(NetProtocol::artnet, 0, {sender("P", "10.0.0.1", std::nullopt)}));
        EXPECT_EQ(tile(p.build(), "DMX-Quellen").caption, c.caption) << c.name;
    }
}

TEST(NetOverviewModelTest, SwitchesWithFailedPartsAndHotSensors) {
    auto switchWith = [](std::vector<SwitchStatus::Component> fans, std::vector<SwitchStatus::Component> supplies,
                         std::vector<SwitchStatus::Sensor> sensors) {
        DeviceState state;
        state.snmp = SwitchStatus{};
        state.snmp->fans = std::move(fans);
        state.snmp->powerSupplies = std::move(supplies);
        state.snmp->temperatures = std::move(sensors);
        return state;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<DeviceState> states;  // one switch each
        std::string value;
        StatusLevel level;
        std::string caption;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {"fan failed and sensor at the limit",
         {switchWith({{"Lüfter 1", false, "ausgefallen"}}, {}, {{"CPU", 70.0}, {"Luft", 69.9}})},
         "1 / 1", StatusLevel::bad, "1 Lüfter/Netzteil-Fehler",
         {"Switch 0: Lüfter 1 ausgefallen", "Switch 0: CPU 70 °C"}},
        {"two switches, same supply name",
         {switchWith({}, {{"PSU", false, "aus"}}, {}), switchWith({}, {{"PSU", false, "aus"}}, {})},
         "2 / 2", StatusLevel::bad, "2 Lüfter/Netzteil-Fehler", {"Switch 0: PSU aus", "Switch 1: PSU aus"}},
        {"only hot, fraction dropped", {switchWith({{"F", true, "ok"}}, {}, {{"CPU", 71.9}})},
         "1 / 1", StatusLevel::bad, "1 zu heiß", {"Switch 0: CPU 71 °C"}},
        {"a reading missing, all fine", {switchWith({}, {}, {{"CPU", 40}}), DeviceState{}},
         "1 / 2", StatusLevel::ok, "Temperatur ok", {}},
        {"non-finite temperatures", {switchWith({}, {}, {{"A", inf}, {"B", nan}})},
         "1 / 1", StatusLevel::bad, "1 zu heiß", {"Switch 0: A – °C"}},
    };
    for (const auto& c : cases) {
        Picture p;
        for (std::size_t i = 0; i < c.states.size(); ++i) {
            const auto& d = p.add(device("Switch " + std::to_string(i), "10.0.2." + std::to_string(i + 1),
                                         NetDeviceRole::networkSwitch, true), true);
            p.in.states[d.id] = c.states[i];
        }
        // A UPS read over SNMP is not a switch, and neither is a device without SNMP.
        const auto& ups = p.add(device("USV", "10.0.2.50", NetDeviceRole::ups, true), true);
        p.in.states[ups.id] = switchWith({{"X", false, "kaputt"}}, {}, {});
        p.add(device("Plain", "10.0.2.51", NetDeviceRole::networkSwitch, false), true);
        const auto model = p.build();
        const auto& t = tile(model, "Switche");
        EXPECT_EQ(t.value, c.value) << c.name;
        EXPECT_EQ(t.level, c.level) << c.name;
        EXPECT_EQ(t.caption, c.caption) << c.name;
        EXPECT_EQ(lines(model), c.problems) << c.name;
        for (const auto& problem : model.problems)
            EXPECT_EQ(problem.tone, problem.symbol == "thermometer.high" ? Model::Tone::orange : Model::Tone::red);
    }
}

TEST(NetOverviewModelTest, ProblemGroupsComeInTheirOrder) {
    Picture p;
    p.in.config.tempLimit = 60;
    const auto& sw = p.add(device("Core", "10.0.0.2", NetDeviceRole::networkSwitch, true), true);
    p.in.states[sw.id].snmp = SwitchStatus{};
    p.in.states[sw.id].snmp->temperatures = {{"CPU", 61}};
    p.in.states[sw.id].snmp->fans = {{"Fan", false, "steht"}};
    p.add(device("Weg", "10.0.0.3"), false);
    p.in.universes = {universe(NetProtocol::artnet, 17, {sender("A", "1", 1), sender("B", "2", std::nullopt)})};
    p.in.extras.ipConflicts = {{"10.0.0.9", {"aa", "bb"}, {}, "eth1"}};
    const PTPDomainState twoMasters{2, "0", {{"c1", "G1", now - 1s}, {"c2", "G2", now - 1s}}};
    p.in.extras.ptpDomains = {twoMasters};
    const auto model = p.build();
    EXPECT_EQ(lines(model), (std::vector<std::string>{
                                "Weg (10.0.0.3) nicht erreichbar",
                                "Art-Net 17 (0:1:1): A [1] ↔ B [–]",
                                "Core: Fan steht",
                                "IP-Konflikt 10.0.0.9 (eth1): aa ↔ bb",
                                "PTPv2 · 0: mehrere Grandmaster (G1, G2)",
                                "Core: CPU 61 °C",
                            }));
    std::vector<std::string> symbols;
    for (const auto& problem : model.problems) symbols.push_back(problem.symbol);
    EXPECT_EQ(symbols, (std::vector<std::string>{"wifi.slash", "exclamationmark.2", "fan", "exclamationmark.2",
                                                 "metronome", "thermometer.high"}));
    EXPECT_EQ(tile(model, "Adressen"), (NetOverviewTile{"Adressen", "0", "number", StatusLevel::bad, "1 IP-Konflikt(e)"}));
    EXPECT_EQ(tile(model, "PTP-Takt").level, StatusLevel::bad);
}

TEST(NetOverviewModelTest, OnlyTwoGrandmastersGiveExactlyOneLine) {
    Picture p;
    p.in.extras.ptpDomains = {{1, "0", {{"c1", "G1", now - 1s}, {"c2", "G2", now - 2s}}}};
    EXPECT_EQ(lines(p.build()), (std::vector<std::string>{"PTPv1 (Dante) · 0: mehrere Grandmaster (G1, G2)"}));
}

TEST(NetOverviewModelTest, MANetDanteAndAddressTiles) {
    Picture p;
    MANetStation a, b, c;
    a.ip = "10.0.0.1";
    b.ip = "10.0.0.2";
    b.version = MANet::Version::ma3;
    c.ip = "10.0.0.1";  // the same console heard twice counts once
    p.in.maStations = {a, b, c};
    for (int i = 0; i < 4; ++i) p.in.universes.push_back(universe(NetProtocol::manet2, i + 1, {}));
    p.in.bonjourTypes = {"_netaudio-arc._udp.", "_netaudio-chan._udp.", "_ndi._tcp.", "_http._tcp.", "x_ndi._tcp."};
    p.in.extras.arpTable = {{"10.0.0.1", "aa"}, {"10.0.0.2", "bb"}};
    p.in.config.knownMACs = {{"aa", "Pult"}};
    const auto model = p.build();
    EXPECT_EQ(tile(model, "MA-Net"), (NetOverviewTile{"MA-Net", "2", "slider.horizontal.below.rectangle", std::nullopt,
                                                      "MA-Net2 · MA-Net3 · 4 Universen DMX"}));
    EXPECT_EQ(tile(model, "Dante / NDI").value, "2 / 1");
    EXPECT_EQ(tile(model, "Adressen"), (NetOverviewTile{"Adressen", "2", "number", StatusLevel::ok, "1 unbekannt"}));

    Picture onlyUniverses;
    onlyUniverses.in.universes = {universe(NetProtocol::manet2, 1, {})};
    EXPECT_EQ(tile(onlyUniverses.build(), "MA-Net").caption, "1 Universen DMX");
}

TEST(NetOverviewModelTest, AdapterRowsCountNodesAndDevicesInTheirSubnet) {
    Picture p;
    auto lighting = test::adapter("eth1", 9002, "10.0.0.5", "Ethernet", "255.255.255.0");
    lighting.extraAddresses = {"10.0.0.6"};
    const auto broken = NetInterface("eth2", 9003, "kein", "255.255.255.0", "", false, "Ethernet eth2");
    const auto noMask = NetInterface("eth3", 9004, "10.0.0.7", "", "", false, "Ethernet eth3");
    p.in.adapters = {{lighting, AdapterRole::lighting, "Licht-Netz"},
                     {broken, AdapterRole::audio, "Kaputt"},
                     {noMask, AdapterRole::all, "Ohne Maske"}};
    p.in.artNodes = {node("10.0.0.20"), node("10.0.1.20"), node("nonsense")};
    auto unmonitored = device("Aus", "10.0.0.31");
    unmonitored.monitored = false;
    p.add(device("Eins", "10.0.0.30"), true);
    p.add(unmonitored, std::nullopt);
    p.add(device("Fern", "10.1.0.30"), true);
    const auto model = p.build();
    ASSERT_EQ(model.adapters.size(), 3u);
    EXPECT_EQ(model.adapters[0], (Model::AdapterLine{"Licht", "lightbulb", "Licht-Netz", "10.0.0.5, 10.0.0.6 · 10.0.0.0/24",
                                                     1, 2, "1 Nodes · 2 Geräte"}));
    EXPECT_EQ(model.adapters[1].counts, "0 Nodes · 0 Geräte");
    EXPECT_EQ(model.adapters[1].roleText, "Audio/Video");
    EXPECT_EQ(model.adapters[1].addresses, "kein · kein");
    EXPECT_EQ(model.adapters[2].counts, "0 Nodes · 0 Geräte");
    EXPECT_EQ(model.adapters[2].roleSymbol, "circle.grid.2x2");

    struct Role {
        AdapterRole role;
        const char* text;
        const char* symbol;
    };
    for (const auto& r : std::vector<Role>{{AdapterRole::all, "Alles", "circle.grid.2x2"},
                                           {AdapterRole::lighting, "Licht", "lightbulb"},
                                           {AdapterRole::management, "Management", "switch.2"},
                                           {AdapterRole::power, "Strom", "bolt"},
                                           {AdapterRole::audio, "Audio/Video", "hifispeaker"}}) {
        EXPECT_EQ(shortTitle(r.role), r.text);
        EXPECT_EQ(symbol(r.role), r.symbol);
    }
}

class NetOverviewFromMonitorTest : public test::NetworkFixture {};

// An entry whose address is only an alias of another configured device's address counts once; the
// picture of a real monitor carries its adapters, roles, labels and device states.
TEST_F(NetOverviewFromMonitorTest, AliasesCountOnceAndAdaptersCarryRolesAndLabels) {
    NetworkMonitor monitor(key, test::freePorts());
    auto config = monitor.config();
    const auto first = device("Pult", "10.0.0.10");
    const auto alias = device("Pult (2)", "10.0.0.11");
    config.devices = {first, alias};
    config.interfaceRoles = {{"eth0", std::string(rawValue(AdapterRole::lighting))}};
    config.interfaceLabels = {{"eth0", "Licht"}};
    monitor.setConfig(config);
    monitor.setPrimaryIPForTests({{"10.0.0.11", "10.0.0.10"}});
    DeviceState down;
    down.online = false;
    monitor.setStateForTests(first.id, down);
    monitor.start();

    const auto in = NetOverviewInput::of(monitor);
    const auto model = Model::build(in);
    monitor.stop();
    EXPECT_EQ(tile(model, "Geräte online").value, "0 / 1");
    EXPECT_EQ(lines(model), (std::vector<std::string>{"Pult (10.0.0.10) nicht erreichbar"}));
    ASSERT_EQ(model.adapters.size(), 1u);  // the WLAN adapter is never chosen automatically
    EXPECT_EQ(model.adapters[0].roleText, "Licht");
    EXPECT_EQ(model.adapters[0].label, "Licht");
    EXPECT_EQ(model.adapters[0].counts, "0 Nodes · 2 Geräte");
    EXPECT_FALSE(model.stoppedNote);
}

}  // namespace
}  // namespace qv::netoverviewmodel_test
