// Settings written the way the program's own client writes them (a signed PUT whose binary property
// list holds the record as data) take effect on the real program as a test server at once: the
// meter list, the limits and the web PIN; the typed PIN never stays in the settings file, and a
// value the server cannot read is refused with its reason and not kept.
#include "app/remote/RemoteProgramClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/remote/PropertyListJSON.h"
#include "Quorvantis/remote/RemoteFrames.h"
#include "platform/Base64.h"

namespace qvtest {
namespace {

using json = nlohmann::json;

// The record a setting of the server's settings file holds as {"$data": base64}, or null.
json storedRecord(const TestServerProgram& server, const std::string& key) {
    const auto settings = server.settings();
    if (!settings || !settings->contains(key) || !(*settings)[key].is_object()) return json();
    const auto bytes = qv::base64Decode((*settings)[key].value("$data", std::string()));
    if (!bytes) return json();
    return json::parse(bytes->begin(), bytes->end(), nullptr, false);
}

TEST(ClientSettingsProgram, SettingsWrittenAsTheClientSendsThemTakeEffectAndUnreadableOnesAreRefused) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    SmallClient client(server);
    ASSERT_TRUE(client.pair(waitForCode(server))) << server.output();

    // The body the client's settings upload sends for a record the settings store keeps as data.
    const auto put = [&](const std::string& key, const std::string& bytes) {
        const auto body =
            *qv::PropertyListJSON::binary({{"value", json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))}});
        return client.send("PUT", "/api/v2/config/" + key, body, "application/x-plist");
    };
    const auto part = [&](const std::string& name) {
        const auto answer = client.send("GET", "/api/v2/state?parts=" + name + ":-", "");
        for (const auto& frame : qv::RemoteFrames::decode(answer.body))
            if (frame.name == name && frame.data) return json::parse(*frame.data, nullptr, false);
        return json();
    };
    const auto meterNames = [&] {
        std::vector<std::string> names;
        const auto config = part("meterconfig");
        if (config.contains("devices") && config["devices"].is_array())
            for (const auto& device : config["devices"]) names.push_back(device.value("name", std::string()));
        return names;
    };

    // The meter list: the demo meter and one more.
    auto devices = part("meterconfig")["devices"];
    ASSERT_TRUE(devices.is_array() && devices.size() == 1u) << devices;
    json added = devices[0];
    added["id"] = qv::UUIDText::random();
    added["name"] = "Zelt hinten";
    added["autoConnect"] = false;
    devices.push_back(added);
    const auto meters = put("devices.v1", devices.dump());
    EXPECT_EQ(meters.status, 200);
    EXPECT_EQ(meters.body, R"({"applied":true})");
    const std::vector<std::string> two{devices[0].value("name", std::string()), "Zelt hinten"};
    EXPECT_EQ(meterNames(), two);

    // The limits.
    const auto limits = put("limits.v1", R"({"global":{"loadWarn":66}})");
    EXPECT_EQ(limits.body, R"({"applied":true})");
    EXPECT_EQ(part("limits")["global"].value("loadWarn", 0.0), 66.0) << part("limits");

    // The web PIN, as the settings window of a client sets it.
    auto web = part("webconfig");
    ASSERT_TRUE(web.contains("config") && web.contains("info")) << web;
    EXPECT_FALSE(web["info"].value("pinSet", true));
    auto config = web["config"];
    config["pin"] = "4711";
    const auto pin = put("web.v1", config.dump());
    EXPECT_EQ(pin.body, R"({"applied":true})");
    EXPECT_TRUE(waitFor([&] { return part("webconfig")["info"].value("pinSet", false); }, std::chrono::seconds(30)))
        << part("webconfig");
    EXPECT_TRUE(waitFor(
        [&] {
            const auto stored = storedRecord(server, "web.v1");
            return stored.is_object() && !stored.value("pin", std::string()).empty();
        },
        std::chrono::seconds(20)))
        << storedRecord(server, "web.v1");
    EXPECT_NE(storedRecord(server, "web.v1").value("pin", std::string()), "4711") << "kept as a digest only";

    // An unreadable meter list is refused with the reason; the running list and the stored one stay.
    const auto refused = put("devices.v1", "kein JSON");
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(json::parse(refused.body, nullptr, false), json({{"error", "Messgeräteliste nicht lesbar – unverändert"}}));
    EXPECT_EQ(meterNames(), two);
    EXPECT_EQ(storedRecord(server, "devices.v1").size(), 2u) << storedRecord(server, "devices.v1");

    // What was taken over is what the server reads at its next start.
    ASSERT_TRUE(server.restart()) << server.output();
    EXPECT_EQ(meterNames(), two);
    EXPECT_TRUE(part("webconfig")["info"].value("pinSet", false));
    EXPECT_EQ(part("limits")["global"].value("loadWarn", 0.0), 66.0);
    EXPECT_EQ(server.output().find("nicht lesbar – unverändert aufbewahrt"), std::string::npos) << server.output();
}

}  // namespace
}  // namespace qvtest
