// The meter agent's request processing, datagram in, datagram (or silence) out.
#include <gtest/gtest.h>

#include <memory>

#include "AgentWire.h"
#include "core/snmpagent/SNMPAgent.h"
#include "core/snmpagent/SNMPMIB.h"
#include "platform/Clock.h"

namespace {

using namespace agentwire;
using qv::SNMPAgent;
using qv::SNMPEntity;
using qv::SNMPMIB;

const Arcs sysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};
const Arcs sysServices = {1, 3, 6, 1, 2, 1, 1, 7, 0};

class AgentHandle : public ::testing::Test {
protected:
    AgentHandle() { setMeters(0); }

    void setMeters(std::size_t count) {
        auto list = std::make_shared<std::vector<SNMPEntity>>();
        for (std::size_t i = 0; i < count; ++i) {
            SNMPEntity e;
            e.name = "Zähler " + std::to_string(i + 1);
            e.connected = true;
            e.fresh = true;
            e.values[SNMPMIB::Quantity::uL1] = 230.14f;
            list->push_back(e);
        }
        meters = list;
    }

    std::unique_ptr<SNMPAgent> makeAgent() {
        return std::make_unique<SNMPAgent>(
            config, [] { return std::string("Quorvantis-Server dev (0) – Messgeräte, nur lesen"); },
            [this] { return meters; });
    }

    std::optional<Answer> ask(const Bytes& packet) {
        const auto agent = makeAgent();
        const auto bytes = agent->handle(packet);
        if (!bytes) return std::nullopt;
        auto answer = parse(*bytes);
        EXPECT_TRUE(answer) << "answer does not decode";
        return answer;
    }

    qv::FakeClock clock;
    qv::ScopedClock useClock{clock};
    qv::SNMPConfig config;
    SNMPAgent::EntityList meters;
};

TEST_F(AgentHandle, GetAnswersValuesAndEchoesTheRequest) {
    setMeters(1);
    const Bytes id = {0x02, 0x04, 0x00, 0x00, 0x12, 0x34};  // not the shortest form: echoed as is
    const auto a = ask(request(1, "public", get, {sysDescr, concat(SNMPMIB::entPhySensor(), {4, 101})}, 0, 0, id));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->version, 1);
    EXPECT_EQ(a->community, "public");
    EXPECT_EQ(a->pdu, response);
    EXPECT_EQ(a->requestID, (Bytes{0x00, 0x00, 0x12, 0x34}));
    EXPECT_EQ(a->status, 0);
    ASSERT_EQ(a->binds.size(), 2u);
    EXPECT_EQ(a->binds[0].tag, 0x04);
    EXPECT_EQ(a->binds[0].text(), "Quorvantis-Server dev (0) – Messgeräte, nur lesen");
    EXPECT_EQ(a->binds[1].integer(), 2301);
}

TEST_F(AgentHandle, GetMissesDependOnTheVersion) {
    // SNMPv2c: an exception value per varbind; SNMPv1: noSuchName at the first miss.
    auto v2 = ask(request(1, "public", get, {Arcs{1, 3, 6, 1, 2, 1, 1, 1}, sysServices, Arcs{1, 3, 6, 1, 9}}));
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->status, 0);
    ASSERT_EQ(v2->binds.size(), 3u);
    EXPECT_EQ(v2->binds[0].tag, 0x81);  // noSuchInstance: something follows
    EXPECT_EQ(v2->binds[1].integer(), 72);
    EXPECT_EQ(v2->binds[2].tag, 0x80);  // noSuchObject: past every entry
    EXPECT_EQ(v2->binds[2].oid, (Arcs{1, 3, 6, 1, 9}));

    auto v1 = ask(request(0, "public", get, {sysServices, Arcs{1, 3, 6, 1, 9}, sysDescr}));
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->version, 0);
    EXPECT_EQ(v1->status, 2);
    EXPECT_EQ(v1->index, 2);
    ASSERT_EQ(v1->binds.size(), 3u);
    for (const auto& b : v1->binds) EXPECT_EQ(b.tag, 0x05);
    EXPECT_EQ(v1->binds[0].oid, sysServices);
}

TEST_F(AgentHandle, GetNextWalksAndEndsPerVersion) {
    auto first = ask(request(1, "public", getNext, {Arcs{1, 3, 6, 1}}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->binds.at(0).oid, sysDescr);

    // With no meters sysServices is the last entry.
    auto v2 = ask(request(1, "public", getNext, {sysServices}));
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->status, 0);
    EXPECT_EQ(v2->binds.at(0).oid, sysServices);
    EXPECT_EQ(v2->binds.at(0).tag, 0x82);  // endOfMibView

    auto v1 = ask(request(0, "public", getNext, {sysDescr, sysServices}));
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->status, 2);
    EXPECT_EQ(v1->index, 2);
    EXPECT_EQ(v1->binds.at(0).tag, 0x05);
}

TEST_F(AgentHandle, RequestsThatGetNoAnswerAtAll) {
    const auto good = request(1, "public", get, {sysDescr});
    ASSERT_TRUE(ask(good));
    EXPECT_FALSE(ask(request(1, "Public", get, {sysDescr})));      // community is case-sensitive
    EXPECT_FALSE(ask(request(1, "publicx", get, {sysDescr})));
    EXPECT_FALSE(ask(request(3, "public", get, {sysDescr})));      // SNMPv3
    EXPECT_FALSE(ask(request(0, "public", getBulk, {sysDescr}, 0, 5)));  // GETBULK needs v2c
    EXPECT_FALSE(ask(request(1, "public", 0xA4, {sysDescr})));     // trap
    EXPECT_FALSE(ask(request(1, "public", response, {sysDescr})));
    // The request id is a 32-bit integer: four content bytes answer, five or an empty one do not.
    EXPECT_TRUE(ask(request(1, "public", get, {sysDescr}, 0, 0, Bytes{0x02, 0x04, 0x7F, 0xFF, 0xFF, 0xFF})));
    EXPECT_FALSE(ask(request(1, "public", get, {sysDescr}, 0, 0, Bytes{0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00})));
    EXPECT_FALSE(ask(request(1, "public", get, {sysDescr}, 0, 0, Bytes{0x02, 0x00})));
    config.enabled = false;
    EXPECT_FALSE(ask(good));
}

TEST_F(AgentHandle, SetIsAlwaysRefused) {
    for (const std::int64_t version : {0, 1}) {
        const auto a = ask(request(version, "public", set, {sysDescr, sysServices}));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->status, version == 0 ? 4 : 6);
        EXPECT_EQ(a->index, 1);
        ASSERT_EQ(a->binds.size(), 2u);
        EXPECT_EQ(a->binds[1].oid, sysServices);
        EXPECT_EQ(a->binds[1].tag, 0x05);
    }
}

TEST_F(AgentHandle, GetBulkStaysWithinRepetitionsAndBytes) {
    setMeters(3);
    const auto a = ask(request(1, "public", getBulk, {sysDescr}, 0, 100));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 0);
    EXPECT_LE(a->binds.size(), 64u);
    EXPECT_LE(a->bindBytes, 1300u);
    EXPECT_GT(a->binds.size(), 10u);
    // The repeater walks on: no OID twice, each after the one before.
    for (std::size_t i = 1; i < a->binds.size(); ++i) EXPECT_TRUE(BER::less(a->binds[i - 1].oid, a->binds[i].oid));

    // Non-repeaters answer once; repeaters at the end report endOfMibView and stop.
    setMeters(0);
    const auto b = ask(request(1, "public", getBulk, {Arcs{1, 3}, Arcs{1, 3, 6, 1, 2, 1, 1, 5, 0}}, 1, 10));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->binds.size(), 4u);  // sysDescr, then sysLocation, sysServices, endOfMibView
    EXPECT_EQ(b->binds[0].oid, sysDescr);
    EXPECT_EQ(b->binds[2].oid, sysServices);
    EXPECT_EQ(b->binds[3].tag, 0x82);
    EXPECT_EQ(b->binds[3].oid, sysServices);

    // Max-repetitions 0 answers the non-repeaters only.
    const auto c = ask(request(1, "public", getBulk, {sysDescr, sysDescr}, 1, 0));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->binds.size(), 1u);
}

TEST_F(AgentHandle, AtMost128Varbinds) {
    std::vector<Arcs> oids(128, sysDescr);
    const auto a = ask(request(1, "public", get, oids));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->binds.size(), 128u);
    oids.push_back(sysDescr);
    EXPECT_FALSE(ask(request(1, "public", get, oids)));
}

TEST_F(AgentHandle, AskedOIDsWithLargeFirstArcsAreEchoedIntact) {
    const Arcs big = {2, 999, 1};
    const auto a = ask(request(1, "public", get, {big}));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->binds.at(0).oid, big);
    EXPECT_EQ(a->binds.at(0).tag, 0x80);  // sorts after every entry
    const auto v1 = ask(request(0, "public", set, {Arcs{2, 40}}));
    ASSERT_TRUE(v1);
    EXPECT_EQ(v1->binds.at(0).oid, (Arcs{2, 40}));
}

TEST_F(AgentHandle, TruncatedOrDamagedRequestsAreIgnoredSafely) {
    const auto good = request(1, "public", getNext, {sysDescr, Arcs{1, 3, 6, 1, 2, 1, 47}});
    const auto agent = makeAgent();
    ASSERT_TRUE(agent->handle(good));
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(agent->handle(std::span<const std::uint8_t>(good.data(), cut))) << cut;
    // Every single flipped byte either still decodes to some answer or is dropped; never a crash.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes damaged = good;
            damaged[i] ^= flip;
            if (const auto answer = agent->handle(damaged)) {
                EXPECT_TRUE(parse(*answer));
            }
        }
    }
    // Element tags that are not what they must be.
    Bytes badVarbind = good;
    const Bytes oidTag = {0x06, 0x08, 0x2B};
    const auto at = std::search(badVarbind.begin(), badVarbind.end(), oidTag.begin(), oidTag.end());
    ASSERT_NE(at, badVarbind.end());
    *at = 0x04;
    EXPECT_FALSE(agent->handle(badVarbind));
}

TEST_F(AgentHandle, UptimeCountsFromConstructionAndNeverRunsBack) {
    const auto agent = makeAgent();
    clock.advance(std::chrono::seconds(12));
    EXPECT_EQ(agent->uptimeTicks(), 1200u);
    clock.setNow(agent->started() - std::chrono::hours(1));  // clock set back before the start
    EXPECT_EQ(agent->uptimeTicks(), 0u);
}

}  // namespace
