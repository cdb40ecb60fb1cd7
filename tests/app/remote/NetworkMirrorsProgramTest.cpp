// The network parts of the real program as a test server, seen by a paired client: a device
// written on the client reaches the server's "network.v1" with its community, no answer ever
// carries a community, and the fetched parts give a client monitor the server's devices.
#include "app/remote/RemoteProgramClient.h"

#include <gtest/gtest.h>

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemote.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "platform/Base64.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qvtest {
namespace {

using json = nlohmann::json;

const char* const kNetworkParts = "net:-,netconfig:-,netevents:-,netlarge:-,netsnmp:-";

json mirrorDevice(const std::string& id, const std::string& name, const std::string& community) {
    return {{"id", id}, {"name", name}, {"ip", "10.0.0.2"}, {"community", community}};
}

// The device list of the server's stored "network.v1", or an empty list.
json storedDevices(const TestServerProgram& server) {
    const auto settings = server.settings();
    if (!settings) return json::array();
    const auto bytes = qv::base64Decode(settings->value("network.v1", json::object()).value("$data", std::string()));
    if (!bytes) return json::array();
    const auto saved = json::parse(std::string(bytes->begin(), bytes->end()), nullptr, false);
    if (!saved.is_object() || !saved.contains("devices") || !saved["devices"].is_array()) return json::array();
    return saved["devices"];
}

TEST(NetworkMirrorsProgram, ADeviceAddedOnTheClientKeepsItsCommunityOnTheServerOnly) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    SmallClient client(server);
    ASSERT_TRUE(client.pair(waitForCode(server))) << server.output();
    std::vector<std::string> answers;
    const auto put = [&](const json& config) {
        const auto body = *qv::PropertyListJSON::binary({{"value", {{"$data", qv::base64Encode(config.dump())}}}});
        const auto answer = client.send("PUT", "/api/v2/config/network.v1", body, "application/x-plist");
        answers.push_back(answer.body);
        return answer.status;
    };
    const auto fetch = [&](const std::string& parts) {
        const auto answer = client.send("GET", "/api/v2/state?parts=" + parts, "");
        answers.push_back(answer.body);
        return qv::RemoteFrames::decode(answer.body);
    };

    const std::string switchID = "11111111-2222-4333-8444-555555555555";
    const std::string addedID = "66666666-7777-4888-8999-AAAAAAAAAAAA";
    ASSERT_EQ(put({{"devices", {mirrorDevice(switchID, "Switch", "geheim")}}}), 200) << server.output();
    auto mirrored = json::parse(*fetch("netconfig:-").at(0).data);
    ASSERT_EQ(mirrored["devices"].size(), 1u);
    // The client adds a device next to the masked one and writes the whole configuration back.
    mirrored["devices"].push_back(mirrorDevice(addedID, "Neuer Knoten", "auchgeheim"));
    ASSERT_EQ(put(mirrored), 200);
    ASSERT_TRUE(waitFor([&] { return storedDevices(server).size() == 2; }, std::chrono::seconds(20)));
    const auto devices = storedDevices(server);
    EXPECT_EQ(devices[0].value("community", ""), "geheim") << "the mask written back keeps the stored one";
    EXPECT_EQ(devices[1].value("community", ""), "auchgeheim");

    const auto parts = fetch(kNetworkParts);
    ASSERT_EQ(parts.size(), 5u);
    answers.push_back(client.send("GET", "/api/v2/hello", "").body);
    for (const auto& answer : answers) {
        EXPECT_EQ(answer.find("geheim"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("auchgeheim"), std::string::npos) << answer;
    }

    // The fetched parts, handed to a client's mirrors, give the client the server's devices.
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    qvtest::ClientModeGuard clientMode(true);
    {
        qv::NetworkMonitor mirror("network.program.client", {});
        qv::NetworkRemote::registerRemote(mirror, true);
        for (const auto& part : parts) {
            ASSERT_TRUE(part.data) << part.name;
            EXPECT_NO_THROW(qv::RemoteRegistry::mirrors().at(part.name)->applyRemote(*part.data)) << part.name;
        }
        ASSERT_EQ(mirror.config().devices.size(), 2u);
        EXPECT_EQ(mirror.config().devices[1].name, "Neuer Knoten");
        EXPECT_EQ(mirror.config().devices[1].community, "••••••");
        qv::RemoteRegistry::mirrors().clear();
    }
}

}  // namespace
}  // namespace qvtest
