// The wireless receiver's reply parser and the query over TCP.
#include "NetCore/net/TCPExchange.h"
#include "NetCore/wireless/ShureControl.h"
#include "netcore/telnet/FakeConsole.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using qv::ShureControl;
using qv::test::FakeConsole;

namespace {

std::string fixture(const std::string& name) {
    std::ifstream file(std::string(QV_FIXTURES_DIR) + "/wireless/" + name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

ShureControl::Channel channelWith(const char* key, const char* value) {
    ShureControl::Channel channel;
    channel.index = 7;
    channel.values[key] = value;
    return channel;
}

}  // namespace

TEST(ShureControlParse, TheReferenceReply) {
    const auto status = ShureControl::parse(
        "< REP DEVICE_ID {Rack 1      } >< REP 1 CHAN_NAME {Lead Vox} >< REP 1 BATT_BARS 001 >"
        "< REP 1 FREQUENCY 578350 >< REP 2 BATT_BARS 255 >< REP 2 TX_TYPE UNKNOWN >");
    EXPECT_EQ(status.deviceName(), "Rack 1");
    ASSERT_EQ(status.channels.size(), 2u);
    EXPECT_EQ(status.channels[0].name(), "Lead Vox");
    EXPECT_EQ(status.channels[0].batteryBars(), 1);
    EXPECT_EQ(status.channels[0].frequencyMHz(), 578.35);
    EXPECT_EQ(status.channels[1].batteryBars(), std::nullopt);
    EXPECT_EQ(status.channels[1].transmitter(), std::nullopt);
}

TEST(ShureControlParse, AFourChannelReceiverWithNoiseBetweenFrames) {
    const auto status = ShureControl::parse(fixture("receiver-reply.txt"));
    EXPECT_EQ(status.deviceName(), "FOH Funk");
    EXPECT_EQ(status.device.at("MODEL"), "ULXD4Q");
    EXPECT_EQ(status.device.at("FW_VER"), "2.7.6.0");
    EXPECT_EQ(status.device.size(), 3u);  // the SAMPLE frame is no value

    ASSERT_EQ(status.channels.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(status.channels[i].index, i + 1);
    const auto& lead = status.channels[0];
    EXPECT_EQ(lead.batteryBars(), 3);  // the later value wins
    EXPECT_EQ(lead.transmitter(), "ULXD2");
    EXPECT_EQ(status.channels[1].name(), "Moderation");
    EXPECT_EQ(status.channels[1].frequencyMHz(), 584.1);
    const auto& guitar = status.channels[2];
    EXPECT_EQ(guitar.name(), "Gitarre > Amp");  // ">" inside braces does not end the frame
    EXPECT_EQ(guitar.frequencyMHz(), 606.125);
    EXPECT_EQ(guitar.batteryBars(), 4);
    EXPECT_EQ(status.channels[3].name(), "Kanal 4");  // a blank name counts as none
    EXPECT_EQ(status.channels[3].batteryBars(), std::nullopt);
}

TEST(ShureControlParse, MalformedRepliesGiveOnlyWhatIsWhole) {
    struct Case {
        const char* reply;
        std::size_t deviceValues;
        std::size_t channels;
    } cases[] = {
        {"", 0, 0},
        {"kein Rahmen", 0, 0},
        {"< REP >", 0, 0},
        {"< REP DEVICE_ID >", 0, 0},
        {"< REP 1 >< REP 1 CHAN_NAME >", 0, 0},
        {"< rep DEVICE_ID x >", 0, 0},
        {"< REP 1 CHAN_NAME {offen", 0, 0},
        {"< REP DEVICE_ID {a} < REP 1 BATT_BARS 3 >", 0, 1},  // a frame without end gives way to the next
        {"< REP DEVICE_ID {ohne Ende >< REP 2 TX_TYPE X >", 1, 1},
        {">>> <<< }{ {} <>", 0, 0},
        {"< REP 1 CHAN_NAME {} >", 0, 1},
        {"< REP 99999999999 KEY v >", 1, 0},  // too long for a channel number: a device key
    };
    for (const auto& c : cases) {
        const auto status = ShureControl::parse(c.reply);
        EXPECT_EQ(status.device.size(), c.deviceValues) << c.reply;
        EXPECT_EQ(status.channels.size(), c.channels) << c.reply;
    }
}

TEST(ShureControlParse, DerivedChannelValues) {
    const std::pair<const char*, std::optional<double>> frequencies[] = {
        {"578350", 578.35}, {"0606125", 606.125}, {"", std::nullopt}, {"abc", std::nullopt},
        {"-5", std::nullopt}, {"578350 kHz", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto& [text, mhz] : frequencies)
        EXPECT_EQ(channelWith("FREQUENCY", text).frequencyMHz(), mhz) << text;

    const std::pair<const char*, std::optional<int>> bars[] = {
        {"000", 0}, {"5", 5}, {"6", std::nullopt}, {"255", std::nullopt}, {"x", std::nullopt},
        {"-1", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, count] : bars) EXPECT_EQ(channelWith("BATT_BARS", text).batteryBars(), count) << text;

    EXPECT_EQ(channelWith("TX_TYPE", "ULXD1").transmitter(), "ULXD1");
    EXPECT_EQ(channelWith("TX_TYPE", "").transmitter(), std::nullopt);
    EXPECT_EQ(channelWith("OTHER", "x").name(), "Kanal 7");
    EXPECT_EQ(ShureControl::Status().deviceName(), std::nullopt);
}

TEST(ShureControlFetch, SendsTheQueryAndCollectsTheWholeReply) {
    std::string request;
    FakeConsole receiver([&](int client, int) {
        char buffer[64] = {};
        pollfd entry{client, POLLIN, 0};
        if (::poll(&entry, 1, 5000) != 1) return;
        request.assign(buffer, std::max<ssize_t>(0, ::recv(client, buffer, sizeof buffer, 0)));
        FakeConsole::send(client, "< REP DEVICE_ID {Rack 1} >< REP 1 CHAN_NA");
        ::usleep(50'000);  // the rest of the reply in a later segment
        FakeConsole::send(client, "ME {Lead Vox} >< REP 1 BATT_BARS 004 >");
        receiver.listenToClient(client, 5000);  // stays open like a receiver does
    });
    const auto status = ShureControl::fetch("127.0.0.1", receiver.port(), 5.0);
    receiver.shutDown();
    EXPECT_EQ(request, "< GET 0 ALL >");
    EXPECT_EQ(status.deviceName(), "Rack 1");
    ASSERT_EQ(status.channels.size(), 1u);
    EXPECT_EQ(status.channels[0].name(), "Lead Vox");
    EXPECT_EQ(status.channels[0].batteryBars(), 4);
}

TEST(ShureControlFetch, FailuresCarryTheirText) {
    const auto failureOf = [](std::uint16_t port) -> std::string {
        try {
            ShureControl::fetch("127.0.0.1", port, 0.3);
        } catch (const qv::TCPExchange::Failure& failure) {
            return failure.text;
        }
        return "(kein Fehler)";
    };
    FakeConsole silent([&](int client, int) { silent.listenToClient(client, 3000); });
    EXPECT_EQ(failureOf(silent.port()), "keine Antwort auf TCP " + std::to_string(silent.port()));

    FakeConsole closed([](int, int) {}, /*listening=*/false);
    const std::string p = std::to_string(closed.port());
    const std::string refused = failureOf(closed.port());
    EXPECT_TRUE(refused == "TCP " + p + " nicht offen (Steuerung am Gerät aus?)" ||
                refused == "Verbindung abgelehnt (TCP " + p + ")")
        << refused;
}
