// What one tick of the lighting simulator sends, read back with the program's own codecs.
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/SACN.h"
#include "NetCore/simulators/lighting/LightingSimulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using Sim = LightingSimulator;

// A tick's datagrams sorted into what the receivers would see.
struct Seen {
    std::vector<ArtNet::DmxInfo> dmx;
    std::vector<SACN::DataPacket> sacn;
    std::vector<ArtNet::TimeCode> timecodes;
    std::vector<ArtNet::PollReply> replies;
    int undecoded = 0;
};

Seen decode(const std::vector<Sim::Datagram>& datagrams) {
    Seen seen;
    for (const auto& d : datagrams) {
        if (d.port == Sim::artnetPort) {
            const auto p = ArtNet::parse(d.payload);
            if (!p) ++seen.undecoded;
            else if (auto* dmx = std::get_if<ArtNet::DmxInfo>(&*p)) seen.dmx.push_back(*dmx);
            else if (auto* tc = std::get_if<ArtNet::TimeCode>(&*p)) seen.timecodes.push_back(*tc);
            else if (auto* r = std::get_if<ArtNet::PollReply>(&*p)) seen.replies.push_back(*r);
            else ++seen.undecoded;
        } else if (d.port == Sim::sacnPort) {
            const auto p = SACN::parse(d.payload);
            if (auto* data = p ? std::get_if<SACN::DataPacket>(&*p) : nullptr) seen.sacn.push_back(*data);
            else ++seen.undecoded;
        } else {
            ++seen.undecoded;
        }
    }
    return seen;
}

std::string hexOf(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

TEST(LightingSimulatorPackets, FirstTickWithDefaults) {
    const auto datagrams = Sim::tickPackets(Sim::Config{}, 1, 1, 0.0);
    const Seen s = decode(datagrams);
    EXPECT_EQ(s.undecoded, 0);
    ASSERT_EQ(datagrams.size(), 10u);

    ASSERT_EQ(s.dmx.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.dmx[i].universe, 0x0700 + i);
        EXPECT_EQ(s.dmx[i].sequence, 1);
        const auto expected = Sim::frame(i, 0.0);
        EXPECT_EQ(s.dmx[i].data, std::vector<std::uint8_t>(expected.begin(), expected.end()));
    }
    ASSERT_EQ(s.sacn.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(s.sacn[j].universe, 60001 + j);
        EXPECT_EQ(s.sacn[j].sequence, 1);
        EXPECT_EQ(s.sacn[j].cid, hexOf("KVR-SIM-SACN-A00"));
        EXPECT_EQ(s.sacn[j].sourceName, "SIM Pult sACN");
        EXPECT_EQ(s.sacn[j].priority, 100);
        EXPECT_FALSE(s.sacn[j].terminated);
        const auto expected = Sim::frame(100 + j, 0.0);
        EXPECT_EQ(s.sacn[j].values, std::vector<std::uint8_t>(expected.begin(), expected.end()));
    }
    ASSERT_EQ(s.timecodes.size(), 1u);
    EXPECT_EQ(s.timecodes[0].text(), "01:00:00:00");
    EXPECT_EQ(s.timecodes[0].type, 1);

    ASSERT_EQ(s.replies.size(), 1u);
    const auto& r = s.replies[0];
    EXPECT_EQ(r.ip, "127.0.0.50");
    EXPECT_EQ(r.mac, "02:51:4D:00:00:50");
    EXPECT_EQ(r.shortName, "SIM Node");
    EXPECT_EQ(r.longName, "Quorvantis Simulator – Art-Net-Node");
    EXPECT_EQ(r.bindIndex, 1);
    ASSERT_EQ(r.ports.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.ports[i].universe, 0x0700 + i);
}

TEST(LightingSimulatorPackets, PollReplyOnTheFirstTickAndEveryFiftieth) {
    for (std::uint64_t tick : {1u, 2u, 49u, 50u, 51u, 52u, 101u, 1000001u}) {
        const bool expected = tick % 50 == 1;
        EXPECT_EQ(decode(Sim::tickPackets(Sim::Config{}, tick, 7, 1.0)).replies.size(), expected ? 1u : 0u) << tick;
    }
}

TEST(LightingSimulatorPackets, FaultsAndCounts) {
    struct Case {
        const char* what;
        Sim::Config config;
        std::vector<int> dmxUniverses;
        std::vector<int> sacnUniverses;
        int backupSources;
        int timecodes;
        std::vector<int> replyUniverses;  // empty: no reply
    };
    auto make = [](int artnet, int sacn, Sim::Faults f) {
        Sim::Config c;
        c.artnetUniverses = artnet;
        c.sacnUniverses = sacn;
        c.faults = f;
        return c;
    };
    const Case cases[] = {
        {"Dropout bei einem Universum", make(1, 4, {.artnetDropout = true}), {}, {60001, 60002, 60003, 60004}, 0, 1,
         {0x700}},
        {"Dropout bei vier", make(4, 0, {.artnetDropout = true}), {0x701, 0x702, 0x703}, {}, 0, 1,
         {0x700, 0x701, 0x702, 0x703}},
        {"Node offline", make(2, 1, {.nodeOffline = true}), {0x700, 0x701}, {60001}, 0, 1, {}},
        {"kein Art-Net", make(0, 1, {}), {}, {60001}, 0, 1, {}},
        {"sechs Universen", make(6, 0, {}), {0x700, 0x701, 0x702, 0x703, 0x704, 0x705}, {}, 0, 1,
         {0x700, 0x701, 0x702, 0x703}},
        {"Konflikt ohne eigene sACN-Universen", make(0, 0, {.sacnConflict = true}), {}, {60001}, 1, 1, {}},
        {"Konflikt", make(0, 4, {.sacnConflict = true}), {}, {60001, 60002, 60003, 60004, 60001}, 1, 1, {}},
        {"Zeitcode gestoppt", make(0, 0, {.timecodeStopped = true}), {}, {}, 0, 0, {}},
        {"negative Anzahlen", make(-3, -1, {}), {}, {}, 0, 1, {}},
    };
    for (const auto& c : cases) {
        const Seen s = decode(Sim::tickPackets(c.config, 1, 1, 0.5));
        std::vector<int> dmx, sacn, reply;
        int backup = 0;
        for (const auto& d : s.dmx) dmx.push_back(d.universe);
        for (const auto& d : s.sacn) {
            sacn.push_back(d.universe);
            if (d.sourceName == "SIM Backup-Pult") {
                ++backup;
                EXPECT_EQ(d.cid, hexOf("KVR-SIM-SACN-B00")) << c.what;
                EXPECT_EQ(d.priority, 100) << c.what;
            }
        }
        for (const auto& r : s.replies)
            for (const auto& p : r.ports) reply.push_back(p.universe);
        EXPECT_EQ(dmx, c.dmxUniverses) << c.what;
        EXPECT_EQ(sacn, c.sacnUniverses) << c.what;
        EXPECT_EQ(backup, c.backupSources) << c.what;
        EXPECT_EQ(static_cast<int>(s.timecodes.size()), c.timecodes) << c.what;
        EXPECT_EQ(reply, c.replyUniverses) << c.what;
    }
}

TEST(LightingSimulatorPackets, ConflictingSourcesSendDifferentLevels) {
    Sim::Config c;
    c.artnetUniverses = 0;
    c.faults.sacnConflict = true;
    const Seen s = decode(Sim::tickPackets(c, 3, 3, 2.0));
    ASSERT_EQ(s.sacn.size(), 5u);
    EXPECT_EQ(s.sacn[0].universe, s.sacn[4].universe);
    EXPECT_NE(s.sacn[0].cid, s.sacn[4].cid);
    EXPECT_NE(s.sacn[0].values, s.sacn[4].values);
    const auto backup = Sim::frame(7, 1.0);  // at half the time
    EXPECT_EQ(s.sacn[4].values, std::vector<std::uint8_t>(backup.begin(), backup.end()));
}

TEST(LightingSimulatorPackets, HugeCountsStayWithinTheUniverseRanges) {
    Sim::Config c;
    c.artnetUniverses = 1'000'000;
    c.sacnUniverses = 1'000'000;
    const Seen s = decode(Sim::tickPackets(c, 2, 2, 0.0));
    ASSERT_FALSE(s.dmx.empty());
    ASSERT_FALSE(s.sacn.empty());
    EXPECT_EQ(s.dmx.back().universe, 0x7FFF);
    EXPECT_EQ(s.sacn.back().universe, 65535);
    EXPECT_EQ(s.sacn.size(), 65535u - 60001u + 1u);
}

TEST(LightingSimulatorPackets, TestPattern) {
    const auto f = Sim::frame(0, 0.0);
    EXPECT_EQ(f[0], 255);
    EXPECT_EQ(f[1], 138);
    EXPECT_EQ(f[2], 150);
    EXPECT_EQ(f[3], 161);
    EXPECT_EQ(f[7], 202);
    EXPECT_EQ(f[8], 0);
    EXPECT_EQ(f[15], 0);
    EXPECT_EQ(f[16], 255);
    EXPECT_NE(Sim::frame(1, 0.0), f);    // universes differ
    EXPECT_NE(Sim::frame(0, 0.25), f);   // and the pattern moves
}

TEST(LightingSimulatorPackets, TimecodeFromFrameCount) {
    struct Case {
        std::int64_t frames;
        std::array<std::uint8_t, 4> ffssmmhh;
    } cases[] = {
        {90000, {0, 0, 0, 1}},
        {90000 + 25 * 61 + 3, {3, 1, 1, 1}},
        {90000 + 23 * 90000, {0, 0, 0, 0}},  // 23 hours after creation
        {90000 + 23 * 90000 - 1, {24, 59, 59, 23}},
    };
    for (const auto& c : cases) {
        const auto p = Sim::timecodePacket(c.frames);
        ASSERT_EQ(p.size(), 19u);
        EXPECT_EQ(std::vector<std::uint8_t>(p.begin(), p.begin() + 14),
                  (std::vector<std::uint8_t>{'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x97, 0x00, 0x0E, 0, 0}));
        EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 14, p.begin() + 18),
                  std::vector<std::uint8_t>(c.ffssmmhh.begin(), c.ffssmmhh.end()))
            << c.frames;
        EXPECT_EQ(p[18], 1);
    }
}

TEST(LightingSimulatorPackets, StopPacketsEndEveryStreamOfTheFirstSource) {
    Sim::Config c;
    c.sacnUniverses = 2;
    c.faults.sacnConflict = true;  // the backup source gets no farewell
    const Seen s = decode(Sim::stopPackets(c, 200));
    ASSERT_EQ(s.sacn.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.sacn[i].universe, 60001 + i);
        EXPECT_TRUE(s.sacn[i].terminated);
        EXPECT_EQ(s.sacn[i].sequence, 200);
        EXPECT_EQ(s.sacn[i].sourceName, "SIM Pult sACN");
        EXPECT_EQ(s.sacn[i].values, std::vector<std::uint8_t>(512, 0));
    }
}

}  // namespace
}  // namespace qv
