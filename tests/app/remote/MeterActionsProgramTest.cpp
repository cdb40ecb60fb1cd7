// The meter actions of the real program as a test server with its demo meter, driven as a paired
// client drives them: a raw read of two registers, a count above the Modbus limit and a device
// write without confirmation refused with the server's texts, and a profile name that would leave
// the profile folder refused.
#include "app/remote/RemoteProgramClient.h"

#include <gtest/gtest.h>

#include "Quorvantis/remote/RemoteFrames.h"

namespace qvtest {
namespace {

using json = nlohmann::json;

TEST(MeterActionsProgram, DemoMeterAnswersRawReadsAndRefusesWhatThePartForbids) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    SmallClient client(server);
    ASSERT_TRUE(client.pair(waitForCode(server))) << server.output();

    const auto hello = json::parse(client.send("GET", "/api/v2/hello", "").body, nullptr, false);
    for (const char* name : {"meter.connect", "meter.disconnect", "meter.resetMinMax", "meter.clearHistory",
                             "meter.history", "meter.record", "meter.recording.get", "submeters.backfill",
                             "meter.readRaw", "meter.clearDeviceMinMax", "alarms.ackAll", "alarms.clearLog", "alarms.ack"})
        EXPECT_NE(("," + hello.value("actions", std::string()) + ",").find(std::string(",") + name + ","),
                  std::string::npos)
            << name;

    const auto frame = client.send("GET", "/api/v2/state?parts=meterconfig:-", "");
    json config;
    for (const auto& part : qv::RemoteFrames::decode(frame.body))
        if (part.name == "meterconfig" && part.data) config = json::parse(*part.data, nullptr, false);
    ASSERT_EQ(config["devices"].size(), 1u) << frame.body;
    const std::string id = config["devices"][0]["id"];

    const auto raw = [&](int count) {
        return client.send("POST", "/api/v2/action/meter.readRaw",
                           json{{"id", id}, {"function", 3}, {"address", 19000}, {"count", count}}.dump());
    };
    const auto two = raw(2);
    EXPECT_EQ(two.status, 200) << two.body;
    const auto words = json::parse(two.body, nullptr, false);
    ASSERT_TRUE(words.is_array()) << two.body;
    ASSERT_EQ(words.size(), 2u);
    for (const auto& word : words) EXPECT_TRUE(word.is_number_unsigned() && word.get<unsigned>() <= 0xffff) << word;

    const auto tooMany = raw(126);
    EXPECT_EQ(tooMany.status, 500);
    EXPECT_EQ(json::parse(tooMany.body, nullptr, false), json({{"error", "Aktion nicht erlaubt"}}));

    const auto unconfirmed =
        client.send("POST", "/api/v2/action/meter.clearDeviceMinMax", json{{"id", id}, {"confirm", false}}.dump());
    EXPECT_EQ(unconfirmed.status, 500);
    EXPECT_EQ(json::parse(unconfirmed.body, nullptr, false),
              json({{"error", "Aktion wirkt ins Gerät bzw. ins Show-Netz und braucht eine ausdrückliche Bestätigung"}}));

    const auto outside = client.send("POST", "/api/v2/action/profiles.get", R"({"file":"../geheim.qvshow"})");
    EXPECT_EQ(outside.status, 500);
    EXPECT_EQ(json::parse(outside.body, nullptr, false), json({{"error", "Aktion nicht erlaubt"}}));
}

}  // namespace
}  // namespace qvtest
