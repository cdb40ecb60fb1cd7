// RDM requests as the scanner sends them and responses as devices answer: exact layouts,
// checksums, refused lengths, and every way a response can be malformed.
#include "NetCore/lighting/RDM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <random>
#include <thread>
#include <unordered_set>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t sumWithStartCode(const Bytes& b, std::size_t count) {
    return static_cast<std::uint16_t>(std::accumulate(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(count), 0xCC));
}

TEST(RDMUID, TextAndBytes) {
    struct Case {
        std::uint16_t manufacturer;
        std::uint32_t device;
        const char* text;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {0x7FF0, 0x00A1B2C3, "7FF0:00A1B2C3", {0x7F, 0xF0, 0x00, 0xA1, 0xB2, 0xC3}},
        {0x1234, 0x0056789A, "1234:0056789A", {0x12, 0x34, 0x00, 0x56, 0x78, 0x9A}},
        {0x0000, 0x00000000, "0000:00000000", {0, 0, 0, 0, 0, 0}},
        {0xFFFF, 0xFFFFFFFF, "FFFF:FFFFFFFF", Bytes(6, 0xFF)},
    };
    for (const auto& c : cases) {
        const RDM::UID uid(c.manufacturer, c.device);
        EXPECT_EQ(uid.description(), c.text);
        const auto bytes = uid.bytes();
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.bytes);
        EXPECT_EQ(RDM::UID::fromBytes(c.bytes), uid);
        Bytes longer = c.bytes;
        longer.push_back(0x55);  // only the first six count
        EXPECT_EQ(RDM::UID::fromBytes(longer), uid);
    }
}

TEST(RDMUID, FewerThanSixBytesAreRefused) {
    const Bytes six{0x12, 0x34, 0x00, 0x56, 0x78, 0x9A};
    for (std::size_t n = 0; n < 6; ++n)
        EXPECT_FALSE(RDM::UID::fromBytes(std::span(six).first(n))) << n;
}

TEST(RDMUID, WorksAsKey) {
    std::unordered_set<RDM::UID> set{{1, 2}, {1, 2}, {2, 1}, {1, 3}};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_LT(RDM::UID(1, 0xFFFFFFFF), RDM::UID(2, 0));
    EXPECT_NE(RDM::UID(1, 2), RDM::UID(2, 1));
}

TEST(RDMController, OneRandomUIDPerProcess) {
    // Many threads asking at once all get the same UID.
    std::vector<RDM::UID> seen(8);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            seen[i] = RDM::controller();
        });
    go = true;
    for (auto& t : threads) t.join();
    const RDM::UID uid = RDM::controller();
    for (const auto& s : seen) EXPECT_EQ(s, uid);
    EXPECT_EQ(uid.manufacturer, 0x7FF0);
    EXPECT_GE(uid.device, 1u);
    EXPECT_LE(uid.device, 0xFFFFFFF0u);
}

TEST(RDMPID, RawValues) {
    const std::vector<std::pair<RDM::PID, std::uint16_t>> table = {
        {RDM::PID::supportedParameters, 0x0050}, {RDM::PID::factoryDefaults, 0x0090},
        {RDM::PID::deviceInfo, 0x0060},          {RDM::PID::personality, 0x00E0},
        {RDM::PID::personalityDescription, 0x00E1}, {RDM::PID::startAddress, 0x00F0},
        {RDM::PID::lampState, 0x0403},           {RDM::PID::identify, 0x1000},
        {RDM::PID::resetDevice, 0x1001},         {RDM::PID::modelDescription, 0x0080},
        {RDM::PID::manufacturerLabel, 0x0081},   {RDM::PID::deviceLabel, 0x0082},
        {RDM::PID::softwareVersionLabel, 0x00C0}, {RDM::PID::sensorDefinition, 0x0200},
        {RDM::PID::sensorValue, 0x0201},         {RDM::PID::deviceHours, 0x0400},
        {RDM::PID::lampHours, 0x0401},           {RDM::PID::statusMessages, 0x0030},
    };
    ASSERT_EQ(RDM::allPIDs.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(RDM::allPIDs[i], table[i].first) << i;  // in this order
        EXPECT_EQ(RDM::rawValue(table[i].first), table[i].second);
        EXPECT_EQ(RDM::pid(table[i].second), table[i].first);
    }
    for (const std::uint16_t unknown : {0x0000, 0x0051, 0x00F1, 0xFFFF}) EXPECT_FALSE(RDM::pid(unknown)) << unknown;
}

TEST(RDMRequest, GetLayout) {
    const RDM::UID target(0x1234, 0x0056789A);
    const auto m = RDM::get(RDM::PID::deviceInfo, target, 0x5A);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 25u);
    const auto controller = RDM::controller().bytes();
    Bytes head{0x01, 24, 0x12, 0x34, 0x00, 0x56, 0x78, 0x9A};
    head.insert(head.end(), controller.begin(), controller.end());
    head.insert(head.end(), {0x5A, 0x01, 0x00, 0x00, 0x00, 0x20, 0x00, 0x60, 0x00});
    EXPECT_EQ(Bytes(m->begin(), m->begin() + 23), head);
    const std::uint16_t sum = sumWithStartCode(*m, 23);
    EXPECT_EQ((*m)[23], sum >> 8);
    EXPECT_EQ((*m)[24], sum & 0xFF);
}

TEST(RDMRequest, SetCarriesItsData) {
    const auto m = RDM::set(RDM::PID::startAddress, {0x1234, 0x0056789A}, 1, Bytes{0x00, 0x01});
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 27u);
    EXPECT_EQ((*m)[1], 26);
    EXPECT_EQ((*m)[19], 0x30);
    EXPECT_EQ((*m)[22], 2);
    EXPECT_EQ((*m)[23], 0x00);
    EXPECT_EQ((*m)[24], 0x01);
    const std::uint16_t sum = sumWithStartCode(*m, 25);
    EXPECT_EQ(((*m)[25] << 8) | (*m)[26], sum);
}

TEST(RDMRequest, DataLengthLimit) {
    const RDM::UID target(0x1234, 1);
    const auto longest = RDM::set(RDM::PID::deviceLabel, target, 1, Bytes(231, 0xFF));
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->size(), 256u);
    EXPECT_EQ((*longest)[1], 255);
    EXPECT_EQ((*longest)[22], 231);
    // One more byte could not be described by the length byte: refused, not sent corrupt.
    EXPECT_FALSE(RDM::set(RDM::PID::deviceLabel, target, 1, Bytes(232, 0xFF)));
    EXPECT_FALSE(RDM::get(RDM::PID::deviceLabel, target, 1, Bytes(1000, 0xFF)));
}

// A response as a device sends it (without the start code, checksum appended).
Bytes response(std::uint8_t commandClass, std::uint8_t responseType, const Bytes& data, std::uint16_t pid = 0x0060) {
    Bytes m{0x01, static_cast<std::uint8_t>(24 + data.size()), 0x7F, 0xF0, 0x01, 0x02, 0x03, 0x04,
            0x12, 0x34, 0x00, 0x56, 0x78, 0x9A, 0x21, responseType, 0x00, 0x00, 0x00, commandClass,
            static_cast<std::uint8_t>(pid >> 8), static_cast<std::uint8_t>(pid), static_cast<std::uint8_t>(data.size())};
    for (const auto b : data) m.push_back(b);
    const std::uint16_t sum = sumWithStartCode(m, m.size());
    m.push_back(static_cast<std::uint8_t>(sum >> 8));
    m.push_back(static_cast<std::uint8_t>(sum));
    return m;
}

TEST(RDMResponse, Fields) {
    const auto r = RDM::parse(response(0x21, 0x00, {0xAA, 0xBB, 0xCC}, 0x8123));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->source, RDM::UID(0x1234, 0x0056789A));
    EXPECT_EQ(r->transaction, 0x21);
    EXPECT_EQ(r->responseType, 0x00);
    EXPECT_EQ(r->pid, 0x8123);  // also outside the known parameters
    EXPECT_EQ(r->data, (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_FALSE(r->isSetResponse);
    const auto set = RDM::parse(response(0x31, 0x00, {}));
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->isSetResponse);
    EXPECT_TRUE(set->data.empty());
}

TEST(RDMResponse, MalformedGiveNothing) {
    const Bytes good = response(0x21, 0x00, {0x01, 0x02});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    const std::vector<Case> cases = {
        {"22 bytes", Bytes(good.begin(), good.begin() + 22)},
        {"sub-start code", with(0, 0x02)},
        {"length below 24", with(1, 23)},
        {"data beyond the length", with(22, 3)},
        {"length beyond the datagram", with(1, 40)},
        {"GET request", response(0x20, 0x00, {})},
        {"SET request", response(0x30, 0x00, {})},
        {"discovery", response(0x11, 0x00, {})},
        {"checksum", with(good.size() - 1, static_cast<std::uint8_t>(good.back() + 1))},
        {"changed data", with(23, 0x7F)},
    };
    for (const auto& c : cases) EXPECT_FALSE(RDM::parse(c.bytes)) << c.what;
    // Every cut before the end of the parameter data gives nothing.
    for (std::size_t n = 0; n < 25; ++n)
        EXPECT_FALSE(RDM::parse(std::span(good).first(n))) << "cut to " << n;
}

TEST(RDMResponse, ChecksumIsCheckedOnlyWhenComplete) {
    Bytes good = response(0x21, 0x00, {0x01, 0x02});
    good.back() ^= 0xFF;  // bad checksum
    ASSERT_FALSE(RDM::parse(good));
    // Ending with the data, or one byte later, the checksum cannot be checked: accepted.
    for (const std::size_t n : {25u, 26u}) {
        const auto r = RDM::parse(std::span(good).first(n));
        ASSERT_TRUE(r) << n;
        EXPECT_EQ(r->data, (Bytes{0x01, 0x02}));
    }
    // Bytes after a correct checksum are ignored.
    Bytes trailing = response(0x21, 0x00, {0x01, 0x02});
    trailing.insert(trailing.end(), {0xDE, 0xAD});
    EXPECT_TRUE(RDM::parse(trailing));
}

TEST(RDMResponse, RandomMessagesStayInBounds) {
    // Whatever the length and data-count bytes claim, an accepted response holds exactly the
    // announced data, and that data lies inside the received bytes.
    std::mt19937 random(120);
    int accepted = 0;
    for (int round = 0; round < 5000; ++round) {
        Bytes b(random() % 300);
        for (auto& x : b) x = static_cast<std::uint8_t>(random());
        if (!b.empty()) b[0] = 0x01;
        if (b.size() > 19) b[19] = (round % 2) ? 0x21 : 0x31;
        if (round % 3 == 0 && b.size() >= 24 && b.size() <= 255) {
            // Consistent lengths, message ending at its checksum's first byte: accepted unverified.
            b[1] = static_cast<std::uint8_t>(b.size());
            b[22] = static_cast<std::uint8_t>(random() % (b.size() - 23));
        }
        const auto r = RDM::parse(b);
        if (!r) continue;
        ++accepted;
        EXPECT_EQ(r->data.size(), b[22]);
        EXPECT_LE(23 + r->data.size(), b.size());
    }
    EXPECT_GT(accepted, 0);
}

TEST(RDMResponse, RequestsWeBuildAreNotTakenForResponses) {
    const auto m = RDM::get(RDM::PID::deviceInfo, {1, 2}, 3);
    ASSERT_TRUE(m);
    EXPECT_FALSE(RDM::parse(*m));
}

TEST(RDMResponse, NackReason) {
    struct Case {
        Bytes data;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{}, "abgelehnt"},
        {{0x00}, "abgelehnt"},
        {{0x00, 0x00}, "Parameter wird nicht unterstützt"},
        {{0x00, 0x01}, "Formatfehler"},
        {{0x00, 0x02}, "Hardwarefehler"},
        {{0x00, 0x03}, "Proxy abgelehnt"},
        {{0x00, 0x04}, "schreibgeschützt"},
        {{0x00, 0x05}, "Befehl wird nicht unterstützt"},
        {{0x00, 0x06}, "Wert außerhalb des gültigen Bereichs"},
        {{0x00, 0x07}, "Puffer voll"},
        {{0x00, 0x08}, "Paketgröße nicht unterstützt"},
        {{0x00, 0x09}, "Sub-Device außerhalb des Bereichs"},
        {{0x00, 0x0A}, "Proxy-Puffer voll"},
        {{0x00, 0x0B}, "abgelehnt (Code 11)"},
        {{0x01, 0x00, 0xFF}, "abgelehnt (Code 256)"},
    };
    for (const auto& c : cases) {
        const auto r = RDM::parse(response(0x31, 0x02, c.data));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->responseType, 0x02);
        EXPECT_EQ(r->nackReason(), c.text);
    }
}

}  // namespace
}  // namespace qv
