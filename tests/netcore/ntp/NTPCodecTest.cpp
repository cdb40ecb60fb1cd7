#include "NetCore/protocols/NTP.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using qv::NTP;
using namespace std::chrono;

namespace {

using Bytes = std::vector<std::uint8_t>;

NTP::Time unixTime(std::int64_t seconds, std::int64_t nanos = 0) {
    return NTP::Time(duration_cast<system_clock::duration>(std::chrono::seconds(seconds) + nanoseconds(nanos)));
}

Bytes asBytes(const std::array<std::uint8_t, 8>& stamp) { return Bytes(stamp.begin(), stamp.end()); }

using Stamp = std::array<std::uint8_t, 8>;

// Time stamps written out by hand (seconds since 1900, then the fraction in 1/2^32 s), so the
// codec is checked against bytes it did not make. 1700000000 s after 1970 is 3908988800 =
// 0xE8FE6F80 s after 1900.
const Stamp k1700000000 = {0xE8, 0xFE, 0x6F, 0x80, 0x00, 0x00, 0x00, 0x00};
const Stamp k1700000000Half = {0xE8, 0xFE, 0x6F, 0x80, 0x80, 0x00, 0x00, 0x00};

// A 48-byte header with the given first bytes, reference and transmit time stamp.
Bytes header(std::uint8_t first, std::uint8_t stratum, std::array<std::uint8_t, 4> reference,
             std::optional<Stamp> transmit = std::nullopt) {
    Bytes bytes(48, 0);
    bytes[0] = first;
    bytes[1] = stratum;
    std::copy(reference.begin(), reference.end(), bytes.begin() + 12);
    if (transmit) std::copy(transmit->begin(), transmit->end(), bytes.begin() + 40);
    return bytes;
}

}  // namespace

TEST(NTPTimeStamp, UnixEpochAndHalfSecond) {
    EXPECT_EQ(asBytes(NTP::bytes(unixTime(0))), (Bytes{0x83, 0xAA, 0x7E, 0x80, 0, 0, 0, 0}));
    EXPECT_EQ(asBytes(NTP::bytes(unixTime(0, 500000000))), (Bytes{0x83, 0xAA, 0x7E, 0x80, 0x80, 0, 0, 0}));
    for (const auto time : {unixTime(0), unixTime(0, 500000000), unixTime(1700000000, 123456789)}) {
        const auto stamp = NTP::bytes(time);
        const auto back = NTP::time(stamp, 0);
        ASSERT_TRUE(back.has_value());
        EXPECT_LE(std::abs(duration_cast<nanoseconds>(*back - time).count()), 1);
    }
}

TEST(NTPTimeStamp, ZeroSecondsOrMissingBytesAreNoTime) {
    EXPECT_EQ(NTP::time(Bytes(8, 0), 0), std::nullopt);
    EXPECT_EQ(NTP::time(Bytes{0, 0, 0, 0, 0x80, 0, 0, 1}, 0), std::nullopt);
    const Bytes stamp = asBytes(NTP::bytes(unixTime(0)));
    EXPECT_TRUE(NTP::time(stamp, 0).has_value());
    EXPECT_EQ(NTP::time(Bytes(stamp.begin(), stamp.end() - 1), 0), std::nullopt);
    EXPECT_EQ(NTP::time(stamp, 1), std::nullopt);
    EXPECT_EQ(NTP::time(stamp, 100), std::nullopt);
}

// The seconds field wraps at 2036-02-07 06:28:16 UTC instead of overflowing, and reads back in
// the right era.
TEST(NTPTimeStamp, EraRolloverIn2036) {
    struct Case {
        std::int64_t unixSeconds;
        Bytes seconds;
    };
    const std::vector<Case> cases = {
        {946684800, {0xBC, 0x17, 0xC2, 0x00}},   // 2000-01-01
        {2085978495, {0xFF, 0xFF, 0xFF, 0xFF}},  // 2036-02-07 06:28:15, the last second of era 0
        {2085978497, {0x00, 0x00, 0x00, 0x01}},  // two seconds later, era 1
        {2208988800, {0x07, 0x54, 0xFD, 0x00}},  // 2040-01-01
        {2147483648 - 2208988800, {0x80, 0x00, 0x00, 0x00}},  // 1968-01-20, where era 0 reading begins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unixSeconds);
        const auto time = unixTime(c.unixSeconds, 250000000);
        const Bytes stamp = asBytes(NTP::bytes(time));
        EXPECT_EQ(Bytes(stamp.begin(), stamp.begin() + 4), c.seconds);
        EXPECT_EQ(Bytes(stamp.begin() + 4, stamp.end()), (Bytes{0x40, 0, 0, 0}));
        EXPECT_EQ(NTP::time(stamp, 0), time);
    }
    // The very second of the change has seconds 0, which stands for "no time".
    EXPECT_EQ(asBytes(NTP::bytes(unixTime(2085978496))), Bytes(8, 0));
}

TEST(NTPParse, MalformedHeadersAreDropped) {
    const Bytes full = header(0x24, 2, {1, 2, 3, 4}, k1700000000);
    ASSERT_TRUE(NTP::parse(full).has_value());
    EXPECT_EQ(NTP::parse(Bytes(full.begin(), full.end() - 1)), std::nullopt);  // 47 bytes
    EXPECT_EQ(NTP::parse({}), std::nullopt);
    for (const std::uint8_t first : {0x04, 0x2C, 0x20, 0x26, 0x27, 0x3C, 0xE4}) {
        // version 0, version 5, mode 0, mode 6, mode 7, version 7, version 4 with leap 3 is fine
        const auto parsed = NTP::parse(header(first, 2, {1, 2, 3, 4}));
        EXPECT_EQ(parsed.has_value(), first == 0xE4) << int(first);
    }
}

TEST(NTPParse, ByteExactCases) {
    struct Case {
        const char* what;
        Bytes bytes;
        NTP::Packet expected;
    };
    const auto transmit = unixTime(1700000000, 500000000);
    const Stamp stamp = k1700000000Half;
    Bytes longer = header(0x1C, 2, {10, 0, 0, 1}, stamp);
    longer.resize(68, 0xAA);  // extension fields after the header are ignored
    const std::vector<Case> cases = {
        {"GPS reference clock", header(0x24, 1, {'G', 'P', 'S', 0}, stamp), {4, 1, "GPS", transmit}},
        {"stratum 2 address", header(0x24, 2, {192, 168, 1, 1}, stamp), {4, 2, "192.168.1.1", transmit}},
        {"kiss code", header(0x24, 0, {'R', 'A', 'T', 'E'}), {4, 0, "RATE", std::nullopt}},
        {"unprintable bytes left out", header(0x0B, 1, {'G', 0x01, 'P', 0x7F}), {3, 1, "GP", std::nullopt}},
        {"client request version 3", header(0x1B, 0, {0, 0, 0, 0}, stamp), {3, 0, "", transmit}},
        {"stratum 255", header(0x0D, 255, {0, 0, 0, 0}), {5, 255, "0.0.0.0", std::nullopt}},
        {"longer than a header", longer, {4, 2, "10.0.0.1", transmit}},
    };
    for (const auto& c : cases) {
        const auto parsed = NTP::parse(c.bytes);
        ASSERT_TRUE(parsed.has_value()) << c.what;
        EXPECT_EQ(*parsed, c.expected) << c.what;
    }
}

TEST(NTPParse, EveryTruncationOfAnAnswerIsDropped) {
    const Bytes full = header(0x24, 2, {192, 168, 1, 1}, k1700000000);
    for (std::size_t size = 0; size < full.size(); ++size)
        EXPECT_EQ(NTP::parse(std::span(full.data(), size)), std::nullopt) << size;
}

TEST(NTPReply, AnswersClientRequestsOnly) {
    const auto now = unixTime(1700000000, 750000000);
    EXPECT_EQ(NTP::reply(header(0x24, 2, {}), now, now, 3), std::nullopt);  // another server's answer
    EXPECT_EQ(NTP::reply(Bytes(47, 0x23), now, now, 3), std::nullopt);
    EXPECT_EQ(NTP::reply(header(0x03, 0, {}), now, now, 3), std::nullopt);  // version 0
    EXPECT_EQ(NTP::reply(header(0x2B, 0, {}), now, now, 3), std::nullopt);  // version 5
}

TEST(NTPReply, ByteExactAnswer) {
    // The request was sent at 1699999999.9 (0.9 s = 0xE6666666 / 2^32), received at 1700000000.25
    // and answered at 1700000000.75.
    const Stamp requestStamp = {0xE8, 0xFE, 0x6F, 0x7F, 0xE6, 0x66, 0x66, 0x66};
    const auto received = unixTime(1700000000, 250000000);
    const auto now = unixTime(1700000000, 750000000);
    for (const auto& [first, expectedFirst] : std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0x23, 0x24}, {0x1B, 0x1C}, {0xE3, 0x24}}) {
        Bytes request = header(first, 0, {}, requestStamp);
        request[2] = 6;  // poll
        const auto answer = NTP::reply(request, received, now, 3);
        ASSERT_TRUE(answer.has_value());
        const Bytes bytes(answer->begin(), answer->end());
        const Bytes expected = {
            expectedFirst, 3, 6, 0xEC,                       // leap/version/mode, stratum, poll, precision -20
            0x00, 0x00, 0x00, 0x00,                          // root delay
            0x00, 0x00, 0x02, 0x8F,                          // root dispersion 0.01 s
            0x7F, 0x7F, 0x01, 0x00,                          // reference 127.127.1.0 (local clock)
            0xE8, 0xFE, 0x6F, 0x70, 0xC0, 0x00, 0x00, 0x00,  // reference time: 16 s before the answer
            0xE8, 0xFE, 0x6F, 0x7F, 0xE6, 0x66, 0x66, 0x66,  // origin: the request's transmit time
            0xE8, 0xFE, 0x6F, 0x80, 0x40, 0x00, 0x00, 0x00,  // receive: 1700000000.25
            0xE8, 0xFE, 0x6F, 0x80, 0xC0, 0x00, 0x00, 0x00,  // transmit: 1700000000.75
        };
        EXPECT_EQ(bytes, expected) << int(first);

        const auto parsed = NTP::parse(bytes);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, (NTP::Packet{4, 3, "127.127.1.0", now}));
    }
}

TEST(NTPResult, StoredFormKeepsKeyOrderAndNeedsAllKeys) {
    const NTP::Result result{0.25, 0.001, 3, "127.127.1.0"};
    const nlohmann::ordered_json stored = result;
    EXPECT_EQ(stored.dump(), R"({"offset":0.25,"delay":0.001,"stratum":3,"referenceID":"127.127.1.0"})");
    EXPECT_EQ(nlohmann::json::parse(stored.dump()).get<NTP::Result>(), result);
    for (const char* missing : {"offset", "delay", "stratum", "referenceID"}) {
        auto incomplete = nlohmann::json::parse(stored.dump());
        incomplete.erase(missing);
        EXPECT_THROW(incomplete.get<NTP::Result>(), nlohmann::json::exception) << missing;
    }
}
