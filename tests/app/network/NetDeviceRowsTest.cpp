// The device table's rules on a real monitor: which rows exist, what their cells say, how they
// sort, and what the context menu, the double-click and the take-over button do.
#include "Quorvantis/network/NetDeviceRows.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetCore/snmpdevices/SwitchStatus.h"
#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/MANetStation.h"
#include "app/network/NetDeviceRowsTestData.h"
#include "app/network/NetworkTestSupport.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
constexpr double inf = std::numeric_limits<double>::infinity();

using test::rowDevice;
using test::rowNode;

MANetStation rowStation(std::string ip, std::string mac, std::string version,
                        MANet::Version generation = MANet::Version::ma2) {
    MANetStation station;
    station.ip = std::move(ip);
    station.version = generation;
    station.info.mac = std::move(mac);
    station.info.name = "grandMA2 full-size";
    station.info.deviceType = 1;
    station.info.softwareVersion = std::move(version);
    station.lastSeen = clock().now();
    return station;
}

std::vector<std::string> ids(const std::vector<NetDeviceRow>& rows) {
    std::vector<std::string> result;
    for (const auto& row : rows) result.push_back(row.id);
    return result;
}

// One plain line of a cell.
NetDeviceText line(std::string text, NetDeviceTone tone = NetDeviceTone::primary,
                   NetDeviceTextSize size = NetDeviceTextSize::body, bool monospacedDigits = false,
                   bool oneLine = false) {
    NetDeviceText result;
    result.text = std::move(text);
    result.tone = tone;
    result.size = size;
    result.monospacedDigits = monospacedDigits;
    result.oneLine = oneLine;
    return result;
}

// A live state with the given fields set.
DeviceState liveState(std::optional<bool> online, std::optional<double> latency = std::nullopt,
                      std::optional<std::string> via = std::nullopt) {
    DeviceState state;
    state.online = online;
    state.latency = latency;
    state.via = std::move(via);
    return state;
}

DeviceState readState(std::optional<bool> online, std::optional<SwitchStatus> snmp,
                      std::optional<Clock::WallTime> since = std::nullopt,
                      std::optional<std::string> error = std::nullopt) {
    DeviceState state;
    state.online = online;
    state.snmp = std::move(snmp);
    state.since = since;
    state.snmpError = std::move(error);
    return state;
}

class NetDeviceRowsTest : public test::DeviceTableFixture {
protected:
    std::vector<NetDeviceRow> rows(const NetDeviceSortOrder& order = NetDeviceRows::initialOrder()) {
        return NetDeviceRows::make(*net, order, clock().now());
    }
    NetDeviceCells cellsOf(const std::string& id) {
        const auto all = rows();
        const auto cells = NetDeviceRows::cells(all, *net, clock().now());
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].id == id) return cells[i];
        ADD_FAILURE() << "no row " << id;
        return {};
    }
};

TEST_F(NetDeviceRowsTest, NothingConfiguredNorHeardGivesNoRow) {
    EXPECT_TRUE(rows().empty());
}

TEST_F(NetDeviceRowsTest, DevicesThenUnconfiguredNodesSortedByAddress) {
    auto nine = rowDevice("Neun", "10.0.0.9");
    auto ten = rowDevice("Zehn", "10.0.0.10");
    auto host = rowDevice("Pult", "pult.local");
    auto six = rowDevice("Sechs", "fe80::1");
    configure({ten, nine, host, six});
    net->setUniversesForTests({}, {rowNode("10.0.0.20", "Node A", "", 0), rowNode("10.0.0.9", "Neun-Node")});
    const auto all = rows();
    // Addresses that are no IPv4 address sort first, in the order they were built.
    EXPECT_EQ(ids(all), (std::vector<std::string>{host.id, six.id, nine.id, ten.id, "10.0.0.20"}));
    EXPECT_EQ(all[0].ipKey, 0u);
    EXPECT_EQ(all[0].network, "geroutet");
    EXPECT_EQ(all[2].network, "Ethernet eth0 (10.0.0.0/24)");
    EXPECT_EQ(all[2].node->shortName, "Neun-Node");  // heard at the device's address: no own row
    const auto& node = all[4];
    EXPECT_FALSE(node.device);
    EXPECT_EQ(node.name, "Node A");
    EXPECT_EQ(node.ip, "10.0.0.20");
    EXPECT_EQ(node.latency, inf);
    EXPECT_TRUE(node.more.empty());
    EXPECT_EQ(node.version, "");  // firmware 0 and no other source
}

TEST_F(NetDeviceRowsTest, StatusDotAndResponseFollowTheLiveState) {
    struct Case {
        const char* what;
        bool monitored;
        std::optional<DeviceState> state;
        int status;
        double latency;
        NetDeviceDot dot;
        NetDeviceText response;
    };
    const DeviceState measured = liveState(true, 0.0123);
    const DeviceState up = liveState(true);
    const DeviceState down = liveState(false);
    const DeviceState viaTraffic = liveState(true, std::nullopt, "Art-Net");
    const DeviceState unknown;
    using T = NetDeviceTone;
    using S = NetDeviceTextSize;
    const NetDeviceText viaText{"über Art-Net", T::secondary, S::caption, false, false,
                                "Antwortet nicht auf Ping – erreichbar laut Datenverkehr"};
    const Case cases[] = {
        {"no state", true, std::nullopt, 1, inf, {T::secondary, 0.4}, {}},
        {"online value unknown", true, unknown, 1, inf, {T::secondary, 0.4}, {}},
        {"measured", true, measured, 2, 0.0123, {T::green, 1}, line("12.3 ms", T::primary, S::body, true)},
        {"online unmeasured", true, up, 2, 0, {T::green, 1}, {}},
        {"offline", true, down, 0, inf, {T::red, 1}, line("\u2014", T::red)},
        {"via traffic", true, viaTraffic, 2, 0, {T::green, 1}, viaText},
        {"not monitored", false, up, 2, 0, {T::secondary, 0.15}, line("nicht überwacht", T::secondary, S::caption)},
        {"not monitored, no state", false, std::nullopt, 1, inf, {T::secondary, 0.15},
         line("nicht überwacht", T::secondary, S::caption)},
    };
    for (const auto& c : cases) {
        auto device = rowDevice("Gerät", "10.0.0.30", c.monitored);
        configure({device});
        if (c.state) net->setStateForTests(device.id, *c.state);
        const auto all = rows();
        ASSERT_EQ(all.size(), 1u) << c.what;
        EXPECT_EQ(all[0].status, c.status) << c.what;
        EXPECT_EQ(all[0].latency, c.latency) << c.what;
        EXPECT_EQ(NetDeviceRows::statusDot(all[0], *net, clock().now()), c.dot) << c.what;
        EXPECT_EQ(NetDeviceRows::response(all[0], *net), c.response) << c.what;
        net->deleteDevice(device.id);
    }
}

TEST_F(NetDeviceRowsTest, NodeHeardThreeIntervalsAgoCountsAsNotRecent) {
    const std::pair<milliseconds, bool> ages[] = {
        {milliseconds(0), true}, {milliseconds(8999), true}, {milliseconds(9000), false}, {milliseconds(60000), false}};
    ASSERT_EQ(net->config().artPollInterval, 3.0);
    for (const auto& [age, recent] : ages) {
        auto node = rowNode("10.0.0.40", "Node");
        node.lastSeen = clock().now() - age;
        net->setUniversesForTests({}, {node});
        const auto all = rows();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].status, recent ? 2 : 1) << age.count();
        EXPECT_EQ(NetDeviceRows::statusDot(all[0], *net, clock().now()).tone,
                  recent ? NetDeviceTone::green : NetDeviceTone::orange)
            << age.count();
        EXPECT_EQ(NetDeviceRows::response(all[0], *net), NetDeviceText{});
    }
}

TEST_F(NetDeviceRowsTest, NodeAtTheDeviceAddressFillsTheDeviceRow) {
    auto device = rowDevice("Bühne", "10.0.0.9");
    configure({device});
    auto node = rowNode("10.0.0.9", "Buehne", "0:1b:2c:3:4:5", 3);
    node.longName = "Bühnen-Node links";
    node.outputs = {291, 0, 17};
    node.report = "#0001 [0042] Power On Tests successful";
    net->setUniversesForTests({}, {node});
    const auto all = rows();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].version, "FW 3");
    const auto cells = cellsOf(device.id);
    EXPECT_EQ(cells.name, "Bühne");
    EXPECT_TRUE(cells.nameOpensCard);
    EXPECT_EQ(cells.longName, "Bühnen-Node links");
    EXPECT_EQ(cells.symbol, "desktopcomputer");
    const std::vector<NetDeviceText> expected = {
        line("Art-Net · MAC 00:1B:2C:03:04:05 · FW 3", NetDeviceTone::primary, NetDeviceTextSize::caption),
        line("Ausgänge: 0:0:0, 0:1:1, 1:2:3", NetDeviceTone::secondary, NetDeviceTextSize::caption),
        line("#0001 [0042] Power On Tests successful", NetDeviceTone::tertiary, NetDeviceTextSize::caption2, false, true),
    };
    EXPECT_EQ(cells.details, expected);
}

TEST_F(NetDeviceRowsTest, OneHardwareUnderSeveralAddressesIsListedOnce) {
    auto console = rowDevice("Pult", "10.0.0.5");
    auto consoleAlias = rowDevice("Pult Art-Net", "10.0.0.105");
    configure({consoleAlias, console});
    // The station and the node share the hardware address: 10.0.0.105 is the console's second address.
    // 10.0.2.9 and 10.0.2.10 are one unconfigured node; only its primary address is listed.
    net->setSightingsForTests({rowStation("10.0.0.5", "02:00:00:00:00:05", "3.9.60.65")},
                              {rowNode("10.0.0.105", "Pult-Node", "02-00-00-00-00-05", 1),
                               rowNode("10.0.2.9", "Zwilling", "2:0:0:0:2:2"),
                               rowNode("10.0.2.10", "Zwilling", "02:00:00:00:02:02")});
    const auto all = rows();
    ASSERT_EQ(ids(all), (std::vector<std::string>{console.id, "10.0.2.9"}));
    EXPECT_EQ(all[0].more, std::vector<std::string>{"10.0.0.105"});
    EXPECT_EQ(all[0].node->ip, "10.0.0.105");
    EXPECT_EQ(all[0].version, "3.9.60.65");  // the station before the node's firmware
    const auto cells = cellsOf(console.id);
    EXPECT_EQ(cells.moreLines, std::vector<std::string>{"10.0.0.105 · Art-Net"});
    EXPECT_EQ(cells.addressToolTip, "Dieselbe Hardware unter mehreren Adressen (gleiche MAC bzw. gleicher Name)");
    EXPECT_EQ(cellsOf("10.0.2.9").addressToolTip, "");
    EXPECT_FALSE(cellsOf("10.0.2.9").nameOpensCard);
    EXPECT_EQ(cellsOf("10.0.2.9").symbol, "point.3.connected.trianglepath.dotted");
}

TEST_F(NetDeviceRowsTest, VersionTextTakesTheFirstSourceThatSaysSomething) {
    SwitchStatus reading;
    reading.software = "7.1.2";
    auto node = rowNode("10.0.0.7", "Node", "", 0x0102);
    auto silentNode = rowNode("10.0.0.7", "Node", "", 0);
    net->setSightingsForTests({rowStation("10.0.0.7", "", "3.9.60.65.1234", MANet::Version::ma3),
                               rowStation("10.0.0.7", "", "3.3.4.3")},
                              {});
    // The grandMA2 station first, with the grandMA3 version the monitor knows at the address.
    EXPECT_EQ(NetDeviceRows::versionText(*net, "10.0.0.7", &reading, &node), "3.3.4.3 · MA3 3.9.60.65");
    EXPECT_EQ(NetDeviceRows::versionText(*net, "10.0.0.8", &reading, &node), "7.1.2");
    EXPECT_EQ(NetDeviceRows::versionText(*net, "10.0.0.8", nullptr, &node), "FW 258");
    EXPECT_EQ(NetDeviceRows::versionText(*net, "10.0.0.8", nullptr, &silentNode), "");
    EXPECT_EQ(NetDeviceRows::versionText(*net, "10.0.0.8", nullptr, nullptr), "");
}

TEST_F(NetDeviceRowsTest, DetailsOfReadingsFailuresOutagesAndNotes) {
    const char* zone = std::getenv("TZ");
    const std::optional<std::string> oldZone = zone ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    SwitchStatus reading;
    reading.name = "SW-FOH";
    reading.ports.resize(3);
    reading.ports[0].up = reading.ports[2].up = true;
    SwitchStatus hot = reading;
    hot.temperatures = {{"CPU", 41.7}, {"Board", 55.9}, {"Fehler", std::nan("")}};
    SwitchStatus unread = reading;
    unread.temperatures = {{"CPU", std::nan("")}, {"Board", -40}};
    const auto since = Clock::WallTime(seconds(1'704'143'220));  // 2024-01-01 21:07 UTC
    using T = NetDeviceTone;
    using S = NetDeviceTextSize;
    struct Case {
        const char* what;
        DeviceState state;
        std::string notes;
        std::vector<NetDeviceText> lines;
    };
    const Case cases[] = {
        {"reading", readState(true, reading), "", {line("SW-FOH · 2/3 Ports aktiv", T::primary, S::caption)}},
        {"hottest sensor", readState(true, hot), "",
         {line("SW-FOH · 2/3 Ports aktiv · max. 55 °C", T::primary, S::caption)}},
        {"no usable sensor", readState(true, unread), "",
         {line("SW-FOH · 2/3 Ports aktiv", T::primary, S::caption)}},
        {"failure and outage", readState(false, std::nullopt, since, "Zeitüberschreitung"), "Rack 3",
         {line("SNMP: Zeitüberschreitung", T::orange, S::caption),
          line("offline seit 21:07", T::red, S::caption),
          line("Rack 3", T::secondary, S::caption2)}},
        {"online since", readState(true, std::nullopt, since), "", {}},
    };
    for (const auto& c : cases) {
        auto device = rowDevice("Switch", "10.0.0.50");
        device.notes = c.notes;
        configure({device});
        net->setStateForTests(device.id, c.state);
        EXPECT_EQ(cellsOf(device.id).details, c.lines) << c.what;
        net->deleteDevice(device.id);
    }
    if (oldZone)
        ::setenv("TZ", oldZone->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(NetDeviceRowsTest, DoubledNamesCarryTheOtherAddresses) {
    auto a = rowDevice("FOH", "10.0.0.1");
    auto b = rowDevice("foh", "10.0.0.2");
    auto c = rowDevice("F-O-H", "10.0.0.3");
    auto single = rowDevice("Licht", "10.0.0.4");
    auto unnamed1 = rowDevice("", "10.0.0.5");
    auto unnamed2 = rowDevice("--", "10.0.0.6");
    configure({a, b, c, single, unnamed1, unnamed2});
    EXPECT_EQ(cellsOf(a.id).doubledToolTip, "Gerätename doppelt – auch 10.0.0.2, 10.0.0.3");
    EXPECT_EQ(cellsOf(b.id).doubledToolTip, "Gerätename doppelt – auch 10.0.0.1, 10.0.0.3");
    EXPECT_EQ(cellsOf(single.id).doubledToolTip, "");
    EXPECT_EQ(cellsOf(unnamed1.id).doubledToolTip, "");
    EXPECT_EQ(cellsOf(unnamed2.id).doubledToolTip, "");
}

TEST_F(NetDeviceRowsTest, SortingByEachColumnIsStable) {
    NetDeviceRow offline, unknown, online, measured, slow;
    offline.id = "offline", offline.status = 0, offline.latency = inf, offline.nameKey = "beta";
    unknown.id = "unknown", unknown.status = 1, unknown.latency = inf, unknown.nameKey = "alpha";
    online.id = "online", online.status = 2, online.latency = 0, online.nameKey = "beta";
    measured.id = "measured", measured.status = 2, measured.latency = 0.002, measured.nameKey = "äther";
    slow.id = "slow", slow.status = 2, slow.latency = 0.2, slow.nameKey = "Zulu";
    const std::vector<NetDeviceRow> built = {slow, measured, online, unknown, offline};
    using C = NetDeviceColumn;
    struct Case {
        NetDeviceSortOrder order;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{{C::status, true}}, {"offline", "unknown", "slow", "measured", "online"}},
        {{{C::status, false}}, {"slow", "measured", "online", "unknown", "offline"}},
        {{{C::latency, true}}, {"online", "measured", "slow", "unknown", "offline"}},
        {{{C::status, false}, {C::latency, true}}, {"online", "measured", "slow", "unknown", "offline"}},
        // Character values: upper case before lower case, "ä" after "z".
        {{{C::name, true}}, {"slow", "unknown", "online", "offline", "measured"}},
        {{}, {"slow", "measured", "online", "unknown", "offline"}},
    };
    for (const auto& c : cases) {
        auto rows = built;
        NetDeviceRows::sort(rows, c.order);
        EXPECT_EQ(ids(rows), c.expected);
    }
}

TEST_F(NetDeviceRowsTest, NameKeyIsTheLowerCasedName) {
    configure({rowDevice("ÄRGER Pult", "10.0.0.1")});
    EXPECT_EQ(rows()[0].nameKey, "ärger pult");
}

TEST_F(NetDeviceRowsTest, ClickingAColumnPutsItFirstAndTurnsItRound) {
    using C = NetDeviceColumn;
    auto order = NetDeviceRows::initialOrder();
    EXPECT_EQ(order, (NetDeviceSortOrder{{C::ip, true}}));
    order = NetDeviceRows::clicked(order, C::ip);
    EXPECT_EQ(order, (NetDeviceSortOrder{{C::ip, false}}));
    order = NetDeviceRows::clicked(order, C::name);
    EXPECT_EQ(order, (NetDeviceSortOrder{{C::name, true}, {C::ip, false}}));
    order = NetDeviceRows::clicked(order, C::ip);
    EXPECT_EQ(order, (NetDeviceSortOrder{{C::ip, true}, {C::name, true}}));
}

TEST_F(NetDeviceRowsTest, MonitoringEntryOverTheChosenRows) {
    auto watched = rowDevice("A", "10.0.0.1");
    auto resting = rowDevice("B", "10.0.0.2", false);
    configure({watched, resting});
    auto kept = liveState(true);
    kept.failures = 2;
    net->setStateForTests(watched.id, kept);
    net->setUniversesForTests({}, {rowNode("10.0.0.60", "Node")});
    const auto all = rows();
    EXPECT_FALSE(NetDeviceRows::monitoringEntry(all, {"10.0.0.60"}));
    EXPECT_FALSE(NetDeviceRows::monitoringEntry(all, {}));
    EXPECT_EQ(NetDeviceRows::monitoringEntry(all, {watched.id, "10.0.0.60"})->title, "Nicht überwachen");
    const auto entry = NetDeviceRows::monitoringEntry(all, {watched.id, resting.id});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, "Überwachen");
    NetDeviceRows::apply(*net, *entry);
    for (const auto& device : net->config().devices) EXPECT_TRUE(device.monitored) << device.name;
    EXPECT_EQ(net->states().at(watched.id).failures, 2);  // the live state stays
    const auto off = NetDeviceRows::monitoringEntry(rows(), {watched.id, resting.id});
    EXPECT_EQ(off->title, "Nicht überwachen");
    NetDeviceRows::apply(*net, *off);
    for (const auto& device : net->config().devices) EXPECT_FALSE(device.monitored) << device.name;
}

TEST_F(NetDeviceRowsTest, DoubleClickOpensOnlyADevicesCard) {
    auto device = rowDevice("A", "10.0.0.1");
    configure({device});
    net->setUniversesForTests({}, {rowNode("10.0.0.60", "Node")});
    const auto all = rows();
    EXPECT_EQ(NetDeviceRows::cardTarget(all, {device.id, "10.0.0.60"}), device);
    EXPECT_FALSE(NetDeviceRows::cardTarget(all, {"10.0.0.60", device.id}));
    EXPECT_FALSE(NetDeviceRows::cardTarget(all, {}));
}

TEST_F(NetDeviceRowsTest, TakingANodeOverPrefillsANewDevice) {
    const auto node = rowNode("10.0.0.60", "Node 7");
    const auto first = NetDeviceRows::takeOver(node);
    const auto second = NetDeviceRows::takeOver(node);
    EXPECT_NE(first.id, second.id);
    NetDevice expected = first;
    expected.name = "Node 7";
    expected.ip = "10.0.0.60";
    expected.role = NetDeviceRole::node;
    NetDevice fresh;
    fresh.id = first.id;
    fresh.name = "Node 7";
    fresh.ip = "10.0.0.60";
    fresh.role = NetDeviceRole::node;
    EXPECT_EQ(first, fresh);  // every other field as a new device has it
    EXPECT_FALSE(first.snmp);
    EXPECT_EQ(first.community, "public");
    EXPECT_EQ(first.snmpPort, 161);
    EXPECT_TRUE(first.monitored && first.alarmOnOffline && first.nameFromDevice);
    EXPECT_EQ(first.portSelection.mode, PortSelection::Mode::active);
    EXPECT_EQ(first.maRole, MARole::none);
    EXPECT_EQ(NetDeviceRows::takeOver(rowNode("10.0.0.61", "")).name, "");  // no address stands in
}

}  // namespace
}  // namespace qv
