// The client/server routes of the real program as a test server, seen from outside: curl for the
// plain requests, and a small client of its own (its own device key, signed requests) that pairs
// with the printed code, polls state frames and writes settings.
#include "app/remote/SmallRemoteClient.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sys/stat.h>
#include <cstdio>
#include <regex>

#include "core/identity/Ed25519.h"
#include "core/identity/QVSignedRequest.h"
#include "core/identity/TrustText.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "platform/Base64.h"

namespace qvtest {
namespace {

using json = nlohmann::json;

// curl's answer: the status code on the first line, then the body. Bounded by --max-time.
std::pair<int, std::string> curlAnswer(const std::string& arguments) {
    const std::string command = "curl -s --max-time 10 -w '\\n%{http_code}' " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
        ::pclose(pipe);
    }
    const auto lastLine = output.rfind('\n');
    if (lastLine == std::string::npos) return {0, output};
    return {std::atoi(output.c_str() + lastLine + 1), output.substr(0, lastLine)};
}

TEST(RemoteServerProgram, PairsPollsFramesAndRefusesUnknownRoutes) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string code = waitForCode(server);
    ASSERT_EQ(code.size(), 6u) << server.output();
    EXPECT_LT(server.output().find("Test-Server: "), server.output().find("Kopplungscode: ")) << "address first";
    struct stat info {};
    ASSERT_EQ(::stat((server.dataFolder() + "/kopplung.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto [helloStatus, helloBody] = curlAnswer(base + "/api/v2/hello");
    EXPECT_EQ(helloStatus, 401);
    EXPECT_EQ(helloBody, R"({"error":"Nicht gekoppelt – auf dem Server: sudo quorvantis --pair"})");

    SmallClient client(server);
    ASSERT_TRUE(client.pair(code)) << server.output();
    const std::string bearer = "-H 'Authorization: Bearer " + client.token + "' ";
    const auto hello = json::parse(curlAnswer(bearer + base + "/api/v2/hello").second);
    EXPECT_NE(hello["mirrors"].get<std::string>().find("netconfig"), std::string::npos) << hello;

    const auto [emptyStatus, emptyFrame] = curlAnswer(bearer + "'" + base + "/api/v2/state?parts='");
    EXPECT_EQ(emptyStatus, 200);
    EXPECT_EQ(emptyFrame, "QVR1\n");

    const auto first = client.send("GET", "/api/v2/state?parts=netconfig:-", "");
    EXPECT_EQ(first.header("content-type"), "application/octet-stream");
    const auto parts = qv::RemoteFrames::decode(first.body);
    ASSERT_EQ(parts.size(), 1u) << first.body;
    ASSERT_TRUE(parts[0].data);
    EXPECT_EQ(first.body.substr(0, 5 + 10), "QVR1\nnetconfig ");
    EXPECT_EQ(first.body.find(parts[0].hash + " " + std::to_string(parts[0].data->size()) + "\n"), 15u);
    EXPECT_EQ(parts[0].hash, qv::sha256HexOf(qv::textBytes(*parts[0].data)).substr(0, 16));
    const auto again = client.send("GET", "/api/v2/state?parts=netconfig:" + parts[0].hash, "");
    EXPECT_EQ(again.body, "QVR1\nnetconfig " + parts[0].hash + " -1\n") << "unchanged";

    EXPECT_EQ(curlAnswer(bearer + base + "/api/v2/gibtsnicht").second, R"({"error":"unbekannt"})");
    const auto action = client.send("POST", "/api/v2/action/gibtsnicht", "{}");
    EXPECT_EQ(action.status, 404);
    EXPECT_EQ(action.body, R"({"error":"Aktion „gibtsnicht“ gibt es auf diesem Server nicht"})");
}

TEST(RemoteServerProgram, SignedRequestsAreFreshAndCommunitiesStayOnTheServer) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    SmallClient client(server);
    ASSERT_TRUE(client.pair(waitForCode(server))) << server.output();

    json config{{"devices",
                 {{{"id", "11111111-2222-3333-4444-555555555555"}, {"name", "Switch"}, {"ip", "10.0.0.2"},
                   {"community", "geheim"}}}}};
    const auto put = [&](const json& value, const std::optional<std::string>& nonce = std::nullopt) {
        const auto body = *qv::PropertyListJSON::binary({{"value", {{"$data", qv::base64Encode(value.dump())}}}});
        return client.send("PUT", "/api/v2/config/network.v1", body, "application/x-plist", 0, nonce);
    };
    const std::string nonce = "0123456789abcdef0123456789abcdef";
    const auto stored = put(config, nonce);
    ASSERT_EQ(stored.status, 200) << stored.body << server.output();

    const auto frame = client.send("GET", "/api/v2/state?parts=netconfig:-", "");
    const auto parts = qv::RemoteFrames::decode(frame.body);
    ASSERT_EQ(parts.size(), 1u);
    auto mirrored = json::parse(*parts[0].data);
    EXPECT_EQ(mirrored["devices"][0]["community"], "••••••");
    EXPECT_EQ(parts[0].data->find("geheim"), std::string::npos);

    mirrored["devices"][0]["name"] = "Switch Bühne";
    ASSERT_EQ(put(mirrored).status, 200);
    EXPECT_TRUE(waitFor(
        [&] {
            const auto settings = server.settings();
            if (!settings) return false;
            const auto data = settings->value("network.v1", json::object()).value("$data", std::string());
            const auto bytes = qv::base64Decode(data);
            if (!bytes) return false;
            const auto saved = json::parse(std::string(bytes->begin(), bytes->end()), nullptr, false);
            if (!saved.is_object() || !saved.contains("devices") || !saved["devices"].is_array() ||
                saved["devices"].empty())
                return false;
            const auto& device = saved["devices"][0];
            return device.value("name", "") == "Switch Bühne" && device.value("community", "") == "geheim";
        },
        std::chrono::seconds(20)))
        << "putting the mask back keeps the stored community";

    const auto late = client.send("POST", "/api/v2/action/x", "{}", "application/json", 180);
    EXPECT_EQ(late.status, 403);
    EXPECT_EQ(json::parse(late.body)["code"], "time");
    EXPECT_NE(server.output().find("Schreibzugriff abgelehnt (time) – 127.0.0.1 POST /api/v2/action/x"), std::string::npos);

    ASSERT_TRUE(server.restart()) << server.output();
    const auto replayed = put(config, nonce);
    EXPECT_EQ(replayed.status, 403);
    EXPECT_EQ(json::parse(replayed.body, nullptr, false)["code"], "replay") << "the nonce outlives the restart";
}

TEST(RemoteServerProgram, AnswersEveryRegisteredPartWithTheDemoMeter) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    SmallClient client(server);
    ASSERT_TRUE(client.pair(waitForCode(server))) << server.output();

    const std::vector<std::string> names = {"meterconfig", "meters",  "meteralarms", "sites",   "connectors",
                                            "patch",       "dmx",     "recording",   "show",    "notices",
                                            "profiles",    "push",    "patchLearning", "system", "limits",
                                            "webconfig",   "netconfig"};
    const auto hello = json::parse(client.send("GET", "/api/v2/hello", "").body, nullptr, false);
    ASSERT_TRUE(hello.contains("mirrors")) << hello;
    std::string query;
    for (const auto& name : names) {
        EXPECT_NE(("," + hello["mirrors"].get<std::string>() + ",").find("," + name + ","), std::string::npos) << name;
        query += (query.empty() ? "" : ",") + name + ":-";
    }
    const auto frame = client.send("GET", "/api/v2/state?parts=" + query, "");
    std::map<std::string, json> bodies;
    for (const auto& part : qv::RemoteFrames::decode(frame.body))
        if (part.data) bodies[part.name] = json::parse(*part.data, nullptr, false);
    for (const auto& name : names) {
        ASSERT_TRUE(bodies.count(name)) << name << "\n" << frame.body;
        EXPECT_FALSE(bodies[name].is_discarded()) << name;
    }
    ASSERT_EQ(bodies["meterconfig"]["devices"].size(), 1u) << bodies["meterconfig"];
    const auto meterID = bodies["meterconfig"]["devices"][0]["id"];
    ASSERT_EQ(bodies["meters"].size(), 1u);
    EXPECT_EQ(bodies["meters"][0]["deviceID"], meterID);
    EXPECT_FALSE(bodies["meters"][0].contains("alarms"));
    ASSERT_EQ(bodies["meteralarms"].size(), 1u);
    EXPECT_EQ(bodies["meteralarms"][0]["deviceID"], meterID);
    EXPECT_TRUE(bodies["meteralarms"][0]["alarms"].contains("config"));
    EXPECT_EQ(bodies["show"], json({{"held", json::array()}}));
    EXPECT_EQ(bodies["recording"], json({{"archive", json::array()}}));
    EXPECT_EQ(bodies["dmx"]["mode"], json({{"kind", "off"}}));
    EXPECT_EQ(bodies["push"]["sentCount"], 0);
    EXPECT_TRUE(bodies["notices"].is_array());

    const auto detail = client.send("POST", "/api/v2/action/site.detail", R"({"thema":"strom","standort":"FOH"})");
    EXPECT_EQ(detail.status, 200) << detail.body;
    EXPECT_EQ(json::parse(detail.body, nullptr, false), json({{"error", "unbekannt"}}));
}

}  // namespace
}  // namespace qvtest
