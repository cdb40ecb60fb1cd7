// Texts from the wire reach problems, pushes and the web app: they arrive as valid UTF-8 without
// control characters and of bounded length, however the board wrote them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "BoardFixtures.h"
#include "BoardPacketDecoder.h"
#include "NetCore/powerboards/TovrelindaxProtocol.h"
#include "NetCore/powerboards/TovrelindaxReader.h"

namespace T = qv::Tovrelindax;

namespace {

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(TovrelindaxWireText, TextFieldsAreCleanedAndCapped) {
    const std::string x255(255, 'x');
    const struct {
        const char* name;
        std::string field;  // without terminator
        std::string expected;
    } cases[] = {
        {"plain", "Bühne 1", "Bühne 1"},
        {"invalid byte", "a\xff" "b", "a\xEF\xBF\xBD" "b"},
        {"cut sequence", "a\xC3", "a\xEF\xBF\xBD"},
        {"C0, tab, line feed, DEL", "a\x01" "b\tc\nd\x7f" "e", "abcde"},
        {"C1 next to a no-break space", "a\xC2\x85" "b\xC2\xA0" "c", "ab\xC2\xA0" "c"},
        {"escape sequence", "\x1b[31mrot", "[31mrot"},
        {"over the cap", std::string(300, 'y'), std::string(256, 'y')},
        {"cap falls inside a character", x255 + "é", x255},
        {"controls do not count", std::string(100, '\x01') + std::string(256, 'z'), std::string(256, 'z')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(T::cleanWireText(bytes(c.field)), c.expected) << c.name;
        // In a packet: the field still ends at its zero byte, whatever was dropped.
        const auto packet = bytes(c.field + std::string(1, '\0') + "next");
        T::Reader reader(packet);
        EXPECT_EQ(reader.text(), c.expected) << c.name;
        EXPECT_EQ(reader.text(), "next") << c.name;
        EXPECT_TRUE(reader.atEnd()) << c.name;
    }
}

TEST(TovrelindaxWireText, TextWithoutTerminatorRunsToTheEnd) {
    const auto packet = bytes("abc");
    T::Reader reader(packet);
    EXPECT_EQ(reader.text(), "abc");
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.text(), "");  // at the end: empty, never a failure
}

TEST(TovrelindaxWireText, AnnouncedNamesArriveClean) {
    using namespace boardtest;
    std::string head = rackHead();
    const std::string board = "42 6f 61 72 64 00";  // "Board"
    head.replace(head.find(board), board.size(), "42 0a 6f 61 72 64 07 ff 00");
    const auto rack = std::get<T::Rack>(T::parse(hex(head), "fe80::1"));
    EXPECT_EQ(rack.name, "Board\xEF\xBF\xBD");
    EXPECT_EQ(rack.location, "FOH");  // the fields after it are where they were
}

TEST(TovrelindaxRequest, PayloadCarriesCommandCounterAndMAC) {
    T::setNextRequestID(41);
    const auto first = T::request(T::Command::getMonitoringData, "001a2b3c4d5e");
    EXPECT_EQ(first.id, 41u);
    EXPECT_EQ(first.bytes, boardtest::hex("07 29 00 00 00 00 1a 2b 3c 4d 5e"));
    EXPECT_EQ(T::request(T::Command::ping, "001A2B3C4D5E").bytes, boardtest::hex("00 2a 00 00 00 00 1a 2b 3c 4d 5e"));

    T::setNextRequestID(0xFFFFFFFFu);
    EXPECT_EQ(T::request(T::Command::getMonitoringData, "").id, 0xFFFFFFFFu);
    EXPECT_EQ(T::request(T::Command::getMonitoringData, "").id, 0u);  // wraps

    const struct {
        const char* mac;
        const char* macBytes;
    } macs[] = {
        {"zz1a2b3c4d5e", "00 1a 2b 3c 4d 5e"},  // a pair that is no hexadecimal number
        {"0g1a2b3c4d5e", "00 1a 2b 3c 4d 5e"},
        {"001a2", "00 1a 00 00 00 00"},  // short: missing pairs give 0
        {"", "00 00 00 00 00 00"},
        {"001a2b3c4d5eff", "00 1a 2b 3c 4d 5e"},
    };
    for (const auto& m : macs) {
        const auto asked = T::request(T::Command::getMonitoringData, m.mac);
        ASSERT_EQ(asked.bytes.size(), 11u) << m.mac;
        EXPECT_EQ(std::vector<std::uint8_t>(asked.bytes.begin() + 5, asked.bytes.end()), boardtest::hex(m.macBytes))
            << m.mac;
    }
}

TEST(TovrelindaxRequest, MACReadBackIsTheSameSixBytes) {
    const auto packet = boardtest::hex(boardtest::rackHead());
    const auto rack = std::get<T::Rack>(T::parse(packet, "fe80::1"));
    const auto asked = T::request(T::Command::getMonitoringData, rack.mac);
    EXPECT_EQ(std::vector<std::uint8_t>(asked.bytes.begin() + 5, asked.bytes.end()),
              std::vector<std::uint8_t>(packet.begin() + 4, packet.begin() + 10));
}

}  // namespace
