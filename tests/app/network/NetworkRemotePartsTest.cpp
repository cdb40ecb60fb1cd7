// The network monitor's mirrored parts between a server monitor and a client monitor, carried as
// the bytes of the registered mirrors: the split of readings between the core and the SNMP part,
// whole-body refusal, the wire order of nodes, a gone monitor, the repeated configuration, and
// what a client registers.
#include "app/network/NetworkTestSupport.h"

#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/network/NetworkRemote.h"
#include "Quorvantis/network/NetworkRemoteState.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv::test {
namespace {

using json = nlohmann::json;

const std::string idA = "AAAAAAAA-0000-4000-8000-000000000001";
const std::string idB = "BBBBBBBB-0000-4000-8000-000000000002";

SwitchStatus partsReading(const std::string& name) {
    SwitchStatus status;
    status.name = name;
    status.ports.emplace_back(1, "p1", "", true, true, 1000, 10, 20, 0);
    return status;
}

DeviceState pingedState() {
    DeviceState state;
    state.online = true;
    state.latency = 0.002;
    state.failures = 1;
    state.via = "eth0";
    return state;
}

ArtNodeState partsNode(const std::string& ip) {
    ArtNodeState node;
    node.ip = ip;
    node.shortName = "Node " + ip;
    node.outputs = {1};
    return node;
}

UniverseState partsUniverse(NetProtocol proto, int number) {
    UniverseState universe;
    universe.key = {proto, number};
    universe.nonZero = number;
    return universe;
}

class NetworkRemoteParts : public NetworkFixture {
protected:
    std::unique_ptr<NetworkMonitor> server;
    std::unique_ptr<NetworkMonitor> client;

    void SetUp() override {
        NetworkFixture::SetUp();
        RemoteRegistry::mirrors().clear();
        RemoteConfig::appliers().clear();
        RemoteActions::handlers().clear();
        server = std::make_unique<NetworkMonitor>("test.server.network", freePorts());
        client = std::make_unique<NetworkMonitor>("test.client.network", freePorts());
    }
    void TearDown() override {
        RemoteRegistry::mirrors().clear();
        RemoteConfig::appliers().clear();
        HealthHandoff::shared() = HealthHandoff{};
        client.reset();
        server.reset();
        NetworkFixture::TearDown();
    }

    // The bytes of one part as the server's mirror writes them.
    std::string snapshot(const std::string& part) {
        NetworkRemote::registerRemote(*server, false);
        return RemoteRegistry::mirrors().at(part)->remoteSnapshot();
    }
    // The bytes handed to the client's mirror of the part.
    void deliver(const std::string& part, const std::string& bytes) {
        NetworkRemote::registerRemote(*client, false);
        RemoteRegistry::mirrors().at(part)->applyRemote(bytes);
    }
    void carry(const std::string& part) { deliver(part, snapshot(part)); }
};

TEST_F(NetworkRemoteParts, CoreAndSNMPPartsEachCarryAndReplaceOnlyTheirOwnFields) {
    DeviceState a = pingedState();
    a.snmp = partsReading("Switch A");
    a.portRates[1] = {1e6, 2e6};
    a.multicastRates[1] = {5, 6};
    server->setStateForTests(idA, a);
    server->setStateForTests(idB, pingedState());

    const json core = RemoteStateJSON::decode(snapshot("net"));
    ASSERT_EQ(core["states"].size(), 2u);
    for (const auto& id : {idA, idB}) {
        EXPECT_FALSE(core["states"][id].contains("snmp")) << id;
        EXPECT_EQ(core["states"][id].value("portRates", json::object()), json::object()) << id;
    }
    const json snmp = RemoteStateJSON::decode(snapshot("netsnmp"));
    ASSERT_EQ(snmp.size(), 1u) << "only the device with a reading";
    EXPECT_FALSE(snmp[idA].contains("online"));
    EXPECT_FALSE(snmp[idA].contains("via"));

    // Readings first arrive for devices the client does not hold yet: dropped.
    carry("netsnmp");
    EXPECT_TRUE(client->states().empty());
    carry("net");
    carry("netsnmp");
    ASSERT_EQ(client->states().count(idA), 1u);
    EXPECT_EQ(client->states().at(idA).snmp->name, "Switch A");
    EXPECT_EQ(client->states().at(idA).portRates.at(1), (std::pair<double, double>{1e6, 2e6}));
    EXPECT_EQ(client->states().at(idA).via, "eth0");

    // A later core part leaves the readings alone; an SNMP part without A clears them only.
    server->setStateForTests(idA, pingedState());
    carry("net");
    EXPECT_TRUE(client->states().at(idA).snmp.has_value()) << "the core part never wipes readings";
    carry("netsnmp");
    EXPECT_FALSE(client->states().at(idA).snmp.has_value());
    EXPECT_TRUE(client->states().at(idA).portRates.empty());
    EXPECT_EQ(client->states().at(idA).latency, 0.002) << "the core part's fields stay";
}

TEST_F(NetworkRemoteParts, ClientKeepsOnlyDevicesAndKeysTheCorePartNames) {
    server->setStateForTests(idA, pingedState());
    server->setStateForTests(idB, pingedState());
    carry("net");
    ASSERT_EQ(client->states().size(), 2u);

    json core = RemoteStateJSON::decode(snapshot("net"));
    core["states"].erase(idB);
    core["states"]["not-a-uuid"] = core["states"][idA];
    core["states"][std::string("aaaaaaaa-0000-4000-8000-000000000003")] = core["states"][idA];
    deliver("net", core.dump());
    EXPECT_EQ(client->states().size(), 2u);
    EXPECT_EQ(client->states().count(idB), 0u) << "a device the part no longer lists loses its state";
    EXPECT_EQ(client->states().count("AAAAAAAA-0000-4000-8000-000000000003"), 1u) << "either letter case parses";
}

TEST_F(NetworkRemoteParts, ApplyingAReadingTwiceFeedsThePortHistoryOnce) {
    std::vector<std::string> noted;
    HealthHandoff::shared().noteRemotePorts = [&](const std::string& id, const SwitchStatus&,
                                                  const std::optional<SwitchStatus>& previous,
                                                  const DeviceState::RateMap& rates, const DeviceState::RateMap&) {
        noted.push_back(id + (previous ? " mit vorigem" : "") + " " + std::to_string(rates.size()));
    };
    DeviceState a = pingedState();
    a.snmp = partsReading("Switch A");
    a.portRates[1] = {1, 2};
    server->setStateForTests(idA, a);
    carry("net");
    carry("netsnmp");
    carry("netsnmp");
    EXPECT_EQ(noted, (std::vector<std::string>{idA + " 1", idA + " mit vorigem 1"}))
        << "the engine gets each reading with the one held before and decides by its time";
}

TEST_F(NetworkRemoteParts, APartLackingAnyKeyIsRefusedWhole) {
    server->setStateForTests(idA, pingedState());
    const json core = RemoteStateJSON::decode(snapshot("net"));
    ASSERT_EQ(core.size(), 17u);
    for (const auto& [key, value] : core.items()) {
        json lacking = core;
        lacking.erase(key);
        EXPECT_THROW(deliver("net", lacking.dump()), RemoteDecodingError) << key;
        json wrongType = core;
        wrongType[key] = "x";
        EXPECT_THROW(deliver("net", wrongType.dump()), RemoteDecodingError) << key;
    }
    EXPECT_TRUE(client->states().empty()) << "nothing of a refused part is applied";
    const json large = RemoteStateJSON::decode(snapshot("netlarge"));
    for (const auto& key : {"arpTable", "igmp", "topologies"}) {
        json lacking = large;
        lacking.erase(key);
        EXPECT_THROW(deliver("netlarge", lacking.dump()), RemoteDecodingError) << key;
    }
}

TEST_F(NetworkRemoteParts, UniversesNodesAndEventsReachTheClientNodesInTextOrder) {
    server->setUniversesForTests({partsUniverse(NetProtocol::artnet, 1), partsUniverse(NetProtocol::sacn, 7)},
                                 {partsNode("10.0.0.2"), partsNode("10.0.0.10")});
    server->log(NetEvent::Level::warning, "Quelle verloren");
    carry("net");
    carry("netevents");
    ASSERT_EQ(client->universes().size(), 2u);
    EXPECT_EQ(client->universes()[1].key.number, 7);
    EXPECT_EQ(client->universeIndex().count(UniverseKey{NetProtocol::sacn, 7}), 1u);
    ASSERT_EQ(client->artNodes().size(), 2u);
    EXPECT_EQ(client->artNodes()[0].ip, "10.0.0.10") << "plain text order on the wire";
    EXPECT_EQ(server->artNodes()[0].ip, "10.0.0.2") << "the server's own list keeps its order";
    ASSERT_FALSE(client->events().empty());
    EXPECT_EQ(client->events().front().text, "Quelle verloren");
}

TEST_F(NetworkRemoteParts, AGoneMonitorGivesEmptyBytesAndIgnoresAnything) {
    NetworkRemote::registerRemote(*server, false);
    server.reset();
    for (const auto& part : {"net", "netconfig", "netsnmp", "netevents", "netlarge"}) {
        auto& mirror = *RemoteRegistry::mirrors().at(part);
        EXPECT_EQ(mirror.remoteSnapshot(), "") << part;
        EXPECT_NO_THROW(mirror.applyRemote("kein JSON")) << part;
    }
}

TEST_F(NetworkRemoteParts, TheSameConfigurationArrivingAgainPublishesNothing) {
    NetConfig config;
    NetDevice device;
    device.id = idA;
    device.community = "geheim";
    config.devices = {device};
    server->setConfig(config);
    int changes = 0;
    const int token = client->observe([&changes] { ++changes; });
    carry("netconfig");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(client->config().devices.at(0).community, "••••••") << "the client holds the mask";
    carry("netconfig");
    EXPECT_EQ(changes, 1);
    client->unobserve(token);
}

TEST_F(NetworkRemoteParts, AClientRegistersTheMirrorsOnly) {
    clientMode->set(true);
    NetworkRemote::registerRemote(*client, true);
    for (const auto& part : {"net", "netconfig", "netsnmp", "netevents", "netlarge"})
        EXPECT_EQ(RemoteRegistry::mirrors().count(part), 1u) << part;
    EXPECT_EQ(RemoteRegistry::mirrors().at("net")->remoteInterval(), 2);
    EXPECT_EQ(RemoteRegistry::mirrors().at("netlarge")->remoteInterval(), 15);
    // The parts of features not built yet are there too, answering an empty record.
    for (const auto& [part, interval] : std::map<std::string, double>{{"timecode", 1}, {"services", 5},
                                                                      {"ndi", 5}, {"luminex", 5}, {"rdm", 2},
                                                                      {"netadmin", 10}, {"consolecheck", 2}}) {
        ASSERT_EQ(RemoteRegistry::mirrors().count(part), 1u) << part;
        EXPECT_EQ(RemoteRegistry::mirrors().at(part)->remoteInterval(), interval) << part;
        EXPECT_EQ(RemoteRegistry::mirrors().at(part)->remoteSnapshot(), "{}") << part;
    }
    // The power boards bring their own mirror: a snapshot of the board store.
    ASSERT_EQ(RemoteRegistry::mirrors().count("tovrelindax"), 1u);
    EXPECT_EQ(RemoteRegistry::mirrors().at("tovrelindax")->remoteInterval(), 1);
    EXPECT_NE(RemoteRegistry::mirrors().at("tovrelindax")->remoteSnapshot().find("\"racks\""), std::string::npos);
    EXPECT_TRUE(RemoteConfig::appliers().empty());
}

}  // namespace
}  // namespace qv::test
