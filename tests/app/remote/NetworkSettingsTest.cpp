// The network monitor's synchronized settings on a server: masked SNMP communities in the mirrored
// configuration, their return through the settings route, the receivers' restart decision, and
// the refusal of values that are no configuration or no distributor map.
#include "app/remote/RemoteServerTestSupport.h"

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemote.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "platform/Base64.h"

namespace qv {
namespace {

using qvtest::SignedAs;
using json = nlohmann::json;

NetDevice deviceWith(const std::string& id, const std::string& community) {
    NetDevice device;
    device.id = id;
    device.community = community;
    return device;
}

std::vector<std::string> communities(const NetConfig& config) {
    std::vector<std::string> out;
    for (const auto& device : config.devices) out.push_back(device.community);
    return out;
}

TEST(NetworkRemoteSecrets, MaskHidesEveryCommunityButPublicAndRestoreTakesTheStoredOne) {
    NetConfig stored;
    stored.devices = {deviceWith("A", "geheim"), deviceWith("B", "public"), deviceWith("C", ""),
                      deviceWith("A", "zweites")};
    const auto masked = NetworkRemote::maskSecrets(stored);
    EXPECT_EQ(communities(masked), (std::vector<std::string>{"••••••", "public", "", "••••••"}));
    EXPECT_EQ(communities(NetworkRemote::restoreSecrets(masked, stored)),
              (std::vector<std::string>{"geheim", "public", "", "geheim"}))
        << "a repeated id takes its first stored community";

    NetConfig incoming;
    incoming.devices = {deviceWith("A", "neu"), deviceWith("NEU", "••••••")};
    EXPECT_EQ(communities(NetworkRemote::restoreSecrets(incoming, stored)), (std::vector<std::string>{"neu", "public"}))
        << "a typed community stays; a placeholder of an unknown device becomes public";
}

TEST(NetworkRemoteSecrets, ReceiversRestartOnlyForWhatTheyListenTo) {
    const NetConfig base;
    struct Case {
        const char* what;
        std::function<void(NetConfig&)> change;
        bool restarts;
    };
    const Case cases[] = {
        {"adapters", [](NetConfig& c) { c.interfaces = {"eth1"}; }, true},
        {"roles", [](NetConfig& c) { c.interfaceRoles["eth0"] = "licht"; }, true},
        {"protocol adapters", [](NetConfig& c) { c.protocolAdapters["sacn"] = {"eth0"}; }, true},
        {"universes", [](NetConfig& c) { c.sacnUniverses = "1-32"; }, true},
        {"same universes written differently", [](NetConfig& c) { c.sacnUniverses = "1-8,9-16"; }, false},
        {"ping interval", [](NetConfig& c) { c.pingInterval = 5; }, false},
        {"devices", [](NetConfig& c) { c.devices.push_back(deviceWith("X", "public")); }, false},
    };
    for (const auto& c : cases) {
        NetConfig after = base;
        c.change(after);
        EXPECT_EQ(NetworkMonitor::receiversChange(base, after), c.restarts) << c.what;
    }
}

class NetworkSettingsRoute : public qvtest::RemoteServerFixture {
protected:
    std::string putSetting(const std::string& token, const std::string& key, const json& value) {
        const auto answer =
            call(request("PUT", "/api/v2/config/" + key, *PropertyListJSON::binary({{"value", value}}), token,
                         SignedAs{clientKey}));
        return text(answer);
    }
    static json asData(const json& value) {
        const std::string bytes = value.dump();
        return {{"$data", base64Encode(bytes)}};
    }
};

TEST_F(NetworkSettingsRoute, MaskedCommunityWrittenBackKeepsTheStoredOne) {
    UserDefaults::standard().remove(NetworkMonitor::defaultKey);
    NetworkMonitor monitor;
    NetConfig config;
    config.devices = {deviceWith("11111111-2222-3333-4444-555555555555", "geheim")};
    monitor.setConfig(config);
    NetworkRemote::registerRemote(monitor, false);
    const std::string token = pair("Pult", clientKey);

    const std::string snapshot = RemoteRegistry::mirrors().at("netconfig")->remoteSnapshot();
    EXPECT_EQ(snapshot.find("geheim"), std::string::npos);
    auto mirrored = json::parse(snapshot);
    EXPECT_EQ(mirrored["devices"][0]["community"], "••••••");

    mirrored["offlineAfter"] = 4;
    EXPECT_EQ(putSetting(token, "network.v1", asData(mirrored)), R"({"applied":true})");
    EXPECT_EQ(monitor.config().offlineAfter, 4);
    EXPECT_EQ(communities(monitor.config()), std::vector<std::string>{"geheim"}) << "the mask keeps the stored value";

    mirrored["devices"][0]["community"] = "neu";
    putSetting(token, "network.v1", asData(mirrored));
    EXPECT_EQ(communities(monitor.config()), std::vector<std::string>{"neu"});

    const NetConfig before = monitor.config();
    EXPECT_EQ(json::parse(putSetting(token, "network.v1", json("kein JSON")))["error"],
              "Keine gültige Netzwerk-Konfiguration");
    EXPECT_EQ(monitor.config(), before);
    UserDefaults::standard().remove(NetworkMonitor::defaultKey);
}

TEST_F(NetworkSettingsRoute, AWriteThatWouldGrowAListBeyondItsBoundIsRefusedAndChangesNothing) {
    NetworkMonitor monitor("network.test", {});
    NetworkRemote::registerRemote(monitor, false);
    const std::string token = pair("Pult", clientKey);
    const std::size_t over = NetworkRemote::maxClientEntries + 1;
    struct Case {
        const char* what;
        std::function<void(NetConfig&)> grow;
    };
    const Case cases[] = {
        {"devices",
         [over](NetConfig& c) {
             for (std::size_t i = 0; i < over; ++i) c.devices.push_back(deviceWith(UUIDText::random(), "public"));
         }},
        {"watched ports of one device",
         [over](NetConfig& c) {
             c.devices = {deviceWith(UUIDText::random(), "public")};
             for (std::size_t i = 0; i < over; ++i) c.devices[0].portSelection.ports.push_back(static_cast<int>(i));
         }},
        {"known MAC addresses",
         [over](NetConfig& c) {
             for (std::size_t i = 0; i < over; ++i) c.knownMACs["m" + std::to_string(i)] = "x";
         }},
        {"fans spread over devices",
         [over](NetConfig& c) {
             for (std::size_t i = 0; i < over; ++i) c.fansSeen["d" + std::to_string(i % 2)].push_back("f");
         }},
        {"sACN universes", [](NetConfig& c) {
             c.sacnUniverses.clear();
             for (int first = 1; first < 6000; first += 1000)
                 c.sacnUniverses += std::to_string(first) + "-" + std::to_string(first + 999) + ",";
         }},
    };
    const NetConfig before = monitor.config();
    for (const auto& c : cases) {
        NetConfig grown;
        c.grow(grown);
        const auto answer = json::parse(putSetting(token, "network.v1", asData(grown.toJSON())));
        EXPECT_EQ(answer.value("error", ""), "Netzwerk-Konfiguration zu groß (höchstens 4000 Einträge je Liste)") << c.what;
        EXPECT_EQ(monitor.config(), before) << c.what;
    }
    NetConfig atTheBound;
    for (std::size_t i = 0; i < NetworkRemote::maxClientEntries; ++i) atTheBound.knownMACs["m" + std::to_string(i)] = "x";
    EXPECT_EQ(putSetting(token, "network.v1", asData(atTheBound.toJSON())), R"({"applied":true})");

    std::map<std::string, std::string> distributors;
    for (std::size_t i = 0; i < over; ++i) distributors["UV " + std::to_string(i)] = "00:11:22:33:44:55";
    EXPECT_EQ(json::parse(putSetting(token, "qv.distributorMap", distributors))["error"],
              "Verteiler-Zuordnung zu groß (höchstens 4000 Einträge)");
    EXPECT_TRUE(TovrelindaxStore::shared().distributorMap().empty());
}

TEST_F(NetworkSettingsRoute, MalformedDistributorMapIsRefusedAndTheStoredOneKept) {
    NetworkMonitor monitor("network.test", {});
    NetworkRemote::registerRemote(monitor, false);
    const std::string token = pair("Pult", clientKey);
    auto& store = TovrelindaxStore::shared();
    EXPECT_EQ(putSetting(token, "qv.distributorMap", {{"UV 1", "00:11:22:33:44:55"}}), R"({"applied":true})");
    EXPECT_EQ(store.distributorMap(), (std::map<std::string, std::string>{{"UV 1", "00:11:22:33:44:55"}}));
    EXPECT_EQ(json::parse(putSetting(token, "qv.distributorMap", {{"UV 1", 5}}))["error"],
              "Verteiler-Zuordnung: Namen und Adressen als Text erwartet");
    const auto deletion = call(request("PUT", "/api/v2/config/qv.distributorMap", R"({"value":null})", token,
                                       SignedAs{clientKey}));
    EXPECT_EQ(deletion.status, 403);
    EXPECT_EQ(store.distributorMap().size(), 1u) << "neither a bad map nor a removal empties it";
    store.setDistributorMap({});
}

}  // namespace
}  // namespace qv
