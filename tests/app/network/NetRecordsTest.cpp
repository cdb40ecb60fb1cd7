#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/NetEvent.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "NetCore/nodes/ArtNodeState.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

const Clock::WallTime t0 = Clock::WallTime{} + std::chrono::seconds(1'700'000'000);

TEST(DeviceStateTest, JSONFormWritesOnlyWhatIsSet) {
    EXPECT_EQ(DeviceState().toJSON().dump(), R"({"failures":0})");
    EXPECT_TRUE(DeviceState::fromJSON(json::object()));

    DeviceState rates;
    rates.portRates[3] = {1'200'000, 400'000};
    EXPECT_EQ(rates.toJSON().dump(), R"({"failures":0,"portRates":{"3":{"a":1200000.0,"b":400000.0}}})");

    const auto read = DeviceState::fromJSON(json::parse(R"({"portRates":{"3":{"a":1,"b":2}}})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->portRates.at(3), std::make_pair(1.0, 2.0));
    EXPECT_EQ(read->failures, 0);

    for (const char* bad : {R"({"portRates":{"3":{"a":1}}})", R"({"portRates":{"x":{"a":1,"b":2}}})",
                            R"({"online":"ja"})", R"({"failures":"3"})"})
        EXPECT_FALSE(DeviceState::fromJSON(json::parse(bad))) << bad;
}

TEST(DeviceStateTest, RemoteLightDropsReadingsAndRatesAndRoundTrips) {
    DeviceState state;
    state.online = false;
    state.failures = 3;
    state.latency = 0.004;
    state.lastSeen = state.since = state.offlineSince = t0;
    state.snmp = SwitchStatus{};
    state.ups = UPSStatus{};
    state.portRates = {{1, {1, 2}}, {2, {3, 4}}};
    state.multicastRates = {{1, {5, 6}}};
    state.snmpError = "keine Antwort";
    state.via = "MA-Net3";

    const DeviceState light = state.remoteLight();
    EXPECT_FALSE(light.snmp || light.ups);
    EXPECT_TRUE(light.portRates.empty() && light.multicastRates.empty());
    EXPECT_EQ(light.snmpError, "keine Antwort");
    EXPECT_EQ(light.latency, state.latency);
    const json j = light.toJSON(JSONDateForm::unixSeconds);
    for (const char* key : {"snmp", "ups", "portRates", "multicastRates"}) EXPECT_FALSE(j.contains(key)) << key;

    for (auto form : {JSONDateForm::referenceSeconds, JSONDateForm::unixSeconds}) {
        const auto back = DeviceState::fromJSON(light.toJSON(form), form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->online, false);
        EXPECT_EQ(back->failures, 3);
        EXPECT_EQ(back->via, "MA-Net3");
        EXPECT_EQ(back->lastSeen, t0);
    }
    EXPECT_TRUE(DeviceState::fromJSON(state.toJSON())->snmp);
}

SourceState sender(std::string id, std::optional<int> priority, Clock::Duration silent, bool terminated = false,
                   bool outside = false) {
    SourceState s;
    s.id = s.name = s.ip = std::move(id);
    s.priority = priority;
    s.lastSeen = t0 - silent;
    s.terminated = terminated;
    s.outsideSession = outside;
    return s;
}

TEST(UniverseRecordsTest, ActiveSendersAndConflicts) {
    const struct {
        const char* name;
        NetProtocol proto;
        std::vector<SourceState> sources;
        bool conflict;
    } cases[] = {
        {"equal priority", NetProtocol::sacn, {sender("a", 100, 0s), sender("b", 100, 1s)}, true},
        {"lower priority", NetProtocol::sacn, {sender("a", 100, 0s), sender("b", 50, 0s)}, false},
        {"second terminated", NetProtocol::sacn,
         {sender("a", 100, 0s), sender("b", 100, 0s, true), sender("c", 50, 0s)}, false},
        {"both without priority", NetProtocol::sacn, {sender("a", {}, 0s), sender("b", {}, 0s)}, true},
        {"none and zero", NetProtocol::sacn, {sender("a", {}, 0s), sender("b", 0, 0s)}, true},
        {"none and ten", NetProtocol::sacn, {sender("a", {}, 0s), sender("b", 10, 0s)}, false},
        {"Art-Net two active", NetProtocol::artnet, {sender("a", {}, 0s), sender("b", 7, 2900ms)}, true},
        {"Art-Net one silent", NetProtocol::artnet, {sender("a", {}, 0s), sender("b", {}, 5s)}, false},
        {"Art-Net silent 3 s", NetProtocol::artnet, {sender("a", {}, 0s), sender("b", {}, 3s)}, false},
        {"MA-Net2", NetProtocol::manet2, {sender("a", 50, 0s), sender("b", 50, 0s)}, false},
        {"outside session", NetProtocol::artnet, {sender("a", {}, 0s), sender("b", {}, 0s, false, true)}, false},
    };
    for (const auto& c : cases) {
        UniverseState u{{c.proto, 1}, c.sources, {}, 0, t0};
        EXPECT_EQ(u.hasConflict(), c.conflict) << c.name;
    }
}

TEST(UniverseRecordsTest, KeysOrderAndLabel) {
    std::vector<UniverseKey> keys{{NetProtocol::sacn, 1}, {NetProtocol::artnet, 5}, {NetProtocol::manet2, 2},
                                  {NetProtocol::artnet, 1}};
    std::sort(keys.begin(), keys.end());
    const std::vector<UniverseKey> sorted{{NetProtocol::artnet, 1}, {NetProtocol::artnet, 5},
                                          {NetProtocol::manet2, 2}, {NetProtocol::sacn, 1}};
    EXPECT_EQ(keys, sorted);
    EXPECT_EQ((UniverseKey{NetProtocol::artnet, 0}.label()), "0 (0:0:0)");
    EXPECT_EQ((UniverseKey{NetProtocol::artnet, 291}.label()), "291 (1:2:3)");
    EXPECT_EQ((UniverseKey{NetProtocol::artnet, 32767}.label()), "32767 (127:15:15)");
    EXPECT_EQ((UniverseKey{NetProtocol::manet2, 5}.label()), "5");
}

TEST(UniverseRecordsTest, JSONFormsRequireTheirKeys) {
    EXPECT_EQ(universeKeyFromJSON(json::parse(R"({"proto":"sACN","number":1})")), (UniverseKey{NetProtocol::sacn, 1}));
    EXPECT_FALSE(universeKeyFromJSON(json::parse(R"({"proto":"sacn","number":1})")));

    UniverseState u{{NetProtocol::sacn, 7}, {sender("cid", 100, 0s), sender("10.0.0.2", {}, 1s)}, {"Node (1.2.3.4)"}, 12, t0};
    for (auto form : {JSONDateForm::referenceSeconds, JSONDateForm::unixSeconds})
        EXPECT_EQ(universeStateFromJSON(json(toJSON(u, form)), form), u);
    json source = toJSON(u.sources[1]);
    EXPECT_FALSE(source.contains("priority"));
    EXPECT_EQ(sourceStateFromJSON(json(source))->priority, std::nullopt);
    source.erase("fps");
    EXPECT_FALSE(sourceStateFromJSON(json(source)));
    json universe = toJSON(u);
    universe["sources"][0].erase("ip");
    EXPECT_FALSE(universeStateFromJSON(json(universe)));
}

TEST(ArtNodeStateJSONTest, SetsAreAscendingAndEveryKeyIsRequired) {
    ArtNodeState node;
    node.ip = "10.0.0.5";
    node.shortName = "Node";
    node.outputs = {3, 1, 2};
    node.ports = {{1, true, true, 1}};
    node.lastSeen = t0;
    const json j = node.toJSON();
    EXPECT_EQ(j.size(), 14u);
    EXPECT_EQ(j["outputs"], json::parse("[1,2,3]"));
    EXPECT_EQ(ArtNodeState::fromJSON(j), node);

    json dup = j;
    dup["outputs"] = json::parse("[2,2,1]");
    EXPECT_EQ(ArtNodeState::fromJSON(dup)->outputs, (std::set<int>{1, 2}));
    dup.erase("esta");
    EXPECT_FALSE(ArtNodeState::fromJSON(dup));
}

TEST(MANetStationTest, IdentityAndOptionalNames) {
    MANetStation station;
    station.ip = "10.0.0.7";
    station.version = MANet::Version::ma3;
    station.lastSeen = t0;
    EXPECT_EQ(station.id(), "MA-Net3/10.0.0.7");
    station.version = MANet::Version::ma2;
    EXPECT_EQ(station.id(), "MA-Net2/10.0.0.7");

    json j = station.toJSON();
    EXPECT_FALSE(j.contains("announcedNames"));
    EXPECT_EQ(MANetStation::fromJSON(j)->announcedNames, std::nullopt);
    j["announcedNames"] = json::array();
    EXPECT_EQ(MANetStation::fromJSON(j)->announcedNames, std::vector<std::string>{});
    j["version"] = "MA-Net4";
    EXPECT_FALSE(MANetStation::fromJSON(j));
    station.announcedNames = {{"A", "B"}};
    EXPECT_EQ(MANetStation::fromJSON(json(station.toJSON())), station);
}

TEST(NetEventTest, LineFormAndLenientReading) {
    NetEvent event{"1F0C2A4B-0000-4000-8000-00000000000A", t0, NetEvent::Level::warning, "Adapter weg: eth0", "Netzwerk", {}};
    const auto line = event.toJSON().dump();
    EXPECT_EQ(line.substr(0, line.find(",\"date\"")), R"({"id":"1F0C2A4B-0000-4000-8000-00000000000A")");
    EXPECT_NE(line.find(R"("level":"warning","text":"Adapter weg: eth0","source":"Netzwerk"})"), std::string::npos);
    EXPECT_EQ(NetEvent::fromJSON(json::parse(line)), event);

    event.cleared = true;
    EXPECT_NE(event.toJSON().dump().find(R"("source":"Netzwerk","cleared":true})"), std::string::npos);
    json bad = event.toJSON();
    bad["level"] = "panic";
    EXPECT_FALSE(NetEvent::fromJSON(bad));
    bad = event.toJSON();
    bad.erase("source");
    EXPECT_FALSE(NetEvent::fromJSON(bad));
    EXPECT_EQ(NetEvent::recorderText(NetEvent::Level::warning), "Warnung");
}

}  // namespace
}  // namespace qv
