// The client's reading of the server's universe answer: key texts, sender ids, the request path,
// the answer's decoding (every malformed answer is a failure with a reason, never a partial
// reply), the feed the grid gets and whether a server offers the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Quorvantis/dmx/DMXRemote.h"
#include "Quorvantis/network/DMXGridFeed.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"

namespace qv {
namespace {

std::string values(std::size_t count, const std::string& value = "0") {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + value;
    return out + "]";
}

std::string body(const std::string& data, const std::string& source = R"("source":"a",)",
                 const std::string& sources = R"([{"id":"a","name":"Pult","ip":"10.0.0.1","priority":100,"active":true}])") {
    return R"({"label":"sACN 1","sources":)" + sources + "," + source + R"("data":)" + data + R"(,"nodeOutput":false})";
}

TEST(DMXRemoteKeyText, NamesProtocolAndNumber) {
    const struct {
        UniverseKey key;
        const char* text;
    } cases[] = {
        {{NetProtocol::sacn, 1}, "sACN:1"},          {{NetProtocol::artnet, 0}, "Art-Net:0"},
        {{NetProtocol::manet2, 3}, "MA-Net2:3"},     {{NetProtocol::artnet, 65535}, "Art-Net:65535"},
        {{NetProtocol::sacn, 63999}, "sACN:63999"},
    };
    for (const auto& c : cases) EXPECT_EQ(DMXRemote::keyText(c.key), c.text);
}

TEST(DMXRemoteSource, AcceptsPrintableAsciiWithoutBlank) {
    const struct {
        std::string id;
        bool valid;
    } cases[] = {
        {"10.0.0.1", true},
        {"6f1c2d3e-0000-4000-8000-00000000abcd", true},
        {std::string(128, 'x'), true},
        {std::string(129, 'x'), false},
        {"", false},
        {"a b", false},
        {"a\tb", false},
        {"a\nb", false},
        {"\x7f", false},
        {"Gerät", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DMXRemote::validSource(c.id), c.valid) << c.id;
}

TEST(DMXRemotePath, EncodesQueryAndDropsInvalidSender) {
    const struct {
        UniverseKey key;
        std::optional<std::string> source;
        const char* path;
    } cases[] = {
        {{NetProtocol::sacn, 1}, std::nullopt, "/api/v2/dmx?u=sACN:1"},
        {{NetProtocol::artnet, 7}, std::string("10.0.0.9"), "/api/v2/dmx?u=Art-Net:7&src=10.0.0.9"},
        {{NetProtocol::manet2, 2}, std::string("a&b=c+d?e#f%"), "/api/v2/dmx?u=MA-Net2:2&src=a%26b%3Dc%2Bd%3Fe%23f%25"},
        {{NetProtocol::sacn, 1}, std::string("a b"), "/api/v2/dmx?u=sACN:1"},
        {{NetProtocol::sacn, 1}, std::string(""), "/api/v2/dmx?u=sACN:1"},
    };
    for (const auto& c : cases) EXPECT_EQ(DMXRemote::path(c.key, c.source), c.path);
}

TEST(DMXRemoteDecode, ReadsAGoodAnswer) {
    std::string data = "[255,1";
    for (int i = 2; i < 512; ++i) data += ",0";
    data += "]";
    const auto result = DMXRemote::decode(body(data));
    ASSERT_TRUE(std::holds_alternative<DMXRemote::Reply>(result)) << std::get<DMXRemote::Failure>(result).text;
    const auto& reply = std::get<DMXRemote::Reply>(result);
    EXPECT_EQ(reply.label, "sACN 1");
    ASSERT_EQ(reply.sources.size(), 1u);
    EXPECT_EQ(reply.sources[0], (DMXRemote::Source{"a", "Pult", "10.0.0.1", 100, true}));
    EXPECT_EQ(reply.source, std::optional<std::string>("a"));
    ASSERT_EQ(reply.data.size(), 512u);
    EXPECT_EQ(reply.data[0], 255);
    EXPECT_EQ(reply.data[1], 1);
    EXPECT_FALSE(reply.nodeOutput);
}

TEST(DMXRemoteDecode, UniverseWithoutSenderHasNoValues) {
    const auto result = DMXRemote::decode(R"j({"label":"Art-Net 3 (0:0:3)","sources":[],"data":[],"nodeOutput":true})j");
    ASSERT_TRUE(std::holds_alternative<DMXRemote::Reply>(result));
    const auto& reply = std::get<DMXRemote::Reply>(result);
    EXPECT_FALSE(reply.source);
    EXPECT_TRUE(reply.data.empty());
    EXPECT_TRUE(reply.nodeOutput);
}

TEST(DMXRemoteDecode, MissingOrNullPriorityIsAbsent) {
    for (const char* priority : {"", R"("priority":null,)"}) {
        const std::string sources = std::string(R"([{"id":"a","name":"n","ip":"1.2.3.4",)") + priority + R"("active":false}])";
        const auto result = DMXRemote::decode(body(values(512), R"("source":"a",)", sources));
        ASSERT_TRUE(std::holds_alternative<DMXRemote::Reply>(result)) << priority;
        EXPECT_FALSE(std::get<DMXRemote::Reply>(result).sources[0].priority);
    }
}

TEST(DMXRemoteDecode, MalformedAnswersFailWithAReason) {
    const struct {
        std::string name;
        std::string body;
        std::string text;
    } cases[] = {
        {"511 values", body(values(511)), "Antwort unlesbar: 511 Werte statt 512"},
        {"513 values", body(values(513)), "Antwort unlesbar: 513 Werte statt 512"},
        {"values without sender", body(values(512), ""), "Antwort unlesbar: 512 Werte statt 0"},
        {"no values with sender", body("[]"), "Antwort unlesbar: 0 Werte statt 512"},
        {"value 256", body(values(512, "256")), "Antwort unlesbar: Wert außerhalb 0…255 bei Kanal 1"},
        {"value -1", body(values(512, "-1")), "Antwort unlesbar: Wert außerhalb 0…255 bei Kanal 1"},
        {"value 1.5", body(values(512, "1.5")), "Antwort unlesbar: Wert außerhalb 0…255 bei Kanal 1"},
        {"value text", body(values(512, "\"x\"")), "Antwort unlesbar: Wert außerhalb 0…255 bei Kanal 1"},
        {"data as text", body("\"AAAA\""), "Antwort unlesbar: „data“ fehlt oder hat die falsche Form"},
        {"not JSON", "<html>nope</html>", "Antwort unlesbar: kein JSON"},
        {"cut off", body(values(512)).substr(0, 200), "Antwort unlesbar: kein JSON"},
        {"empty", "", "Antwort unlesbar: kein JSON"},
        {"array", "[1,2]", "Antwort unlesbar: kein JSON-Objekt"},
        {"no label", R"({"sources":[],"data":[],"nodeOutput":false})", "Antwort unlesbar: „label“ fehlt oder hat die falsche Form"},
        {"no sources", R"({"label":"x","data":[],"nodeOutput":false})", "Antwort unlesbar: „sources“ fehlt oder hat die falsche Form"},
        {"no nodeOutput", R"({"label":"x","sources":[],"data":[]})", "Antwort unlesbar: „nodeOutput“ fehlt oder hat die falsche Form"},
        {"source a number", body(values(512), R"("source":5,)"), "Antwort unlesbar: „source“ fehlt oder hat die falsche Form"},
        {"sender without id", body(values(512), R"("source":"a",)", R"([{"name":"n","ip":"i","active":true}])"),
         "Antwort unlesbar: Sender 1 hat nicht die erwartete Form"},
        {"priority too large", body(values(512), R"("source":"a",)",
                                    R"([{"id":"a","name":"n","ip":"i","active":true},{"id":"b","name":"n","ip":"i","priority":9999999999,"active":true}])"),
         "Antwort unlesbar: Sender 2 hat nicht die erwartete Form"},
    };
    for (const auto& c : cases) {
        const auto result = DMXRemote::decode(c.body);
        ASSERT_TRUE(std::holds_alternative<DMXRemote::Failure>(result)) << c.name;
        EXPECT_EQ(std::get<DMXRemote::Failure>(result).text, c.text) << c.name;
    }
}

TEST(DMXRemoteFeed, ActiveSendersAreSeenNowOthersLongAgo) {
    DMXRemote::Reply reply{"sACN 1",
                           {{"a", "Pult", "10.0.0.1", 100, true}, {"b", "Backup", "10.0.0.2", std::nullopt, false}},
                           std::string("b"),
                           std::vector<std::uint8_t>(512, 7),
                           true};
    const Clock::WallTime now = Clock::WallTime{} + std::chrono::hours(500000);
    const DMXGridFeed feed = DMXRemote::feed(reply, now);
    ASSERT_EQ(feed.sources.size(), 2u);
    EXPECT_EQ(feed.sources[0].id, "a");
    EXPECT_EQ(feed.sources[0].name, "Pult");
    EXPECT_EQ(feed.sources[0].ip, "10.0.0.1");
    EXPECT_EQ(feed.sources[0].priority, std::optional<int>(100));
    EXPECT_EQ(feed.sources[0].lastSeen, now);
    EXPECT_TRUE(feed.sources[0].data.empty());
    EXPECT_EQ(feed.sources[1].lastSeen, Clock::WallTime{});
    EXPECT_EQ(feed.selected, std::optional<std::string>("b"));
    EXPECT_EQ(feed.data, reply.data);
    EXPECT_TRUE(feed.nodeOutput);
}

TEST(DMXRemoteOffers, ReadsTheHelloEntry) {
    const struct {
        std::map<std::string, std::string> info;
        bool offers;
    } cases[] = {
        {{}, true},
        {{{"name", "srv"}}, false},
        {{{"reads", ""}}, false},
        {{{"reads", "dmx"}}, true},
        {{{"reads", ",,dmx,"}}, true},
        {{{"reads", "state,dmx"}}, true},
        {{{"reads", "dmxx,xdmx"}}, false},
        {{{"reads", "DMX"}}, false},
        {{{"actions", "dmx"}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(DMXRemote::serverOffers(c.info), c.offers);
}

}  // namespace
}  // namespace qv
