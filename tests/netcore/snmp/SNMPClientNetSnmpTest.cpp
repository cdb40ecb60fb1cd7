// Our client against a real agent: a private snmpd started for these tests, compared with what the
// net-snmp tools read from it.
#include "netcore/snmp/NetSnmpTools.h"

#include "NetCore/net/NetError.h"
#include "NetCore/snmp/SNMPClient.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

class SNMPClientAgainstSnmpd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { agent_ = std::make_unique<test::Snmpd>(); }
    static void TearDownTestSuite() { agent_.reset(); }

    void SetUp() override {
        if (!agent_->problem().empty()) GTEST_SKIP() << "kein snmpd als Gegenstelle: " << agent_->problem();
    }

    SNMPClient client(const std::string& community = "public") const {
        return SNMPClient("127.0.0.1", community, 1.0, 1, agent_->port());
    }

    // snmpwalk -On (numeric OIDs), -Ox (strings in hex), -Ot (plain ticks).
    static std::vector<std::pair<std::string, std::string>> toolWalk(const std::string& tool, const std::string& root) {
        const auto result = test::runCommand({test::findTool(tool), "-v2c", "-c", "public", "-On", "-Ox", "-Ot", "-r", "1",
                                              "-t", "2", agent_->address(), root},
                                             30);
        EXPECT_EQ(result.status, 0) << tool << " " << root;
        return test::parseNetSnmp(result.output);
    }

    static std::unique_ptr<test::Snmpd> agent_;
};

std::unique_ptr<test::Snmpd> SNMPClientAgainstSnmpd::agent_;

TEST_F(SNMPClientAgainstSnmpd, GetReadsTheConfiguredSystemGroup) {
    const auto values = client().get({"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.99.0"});
    EXPECT_EQ(values.at("1.3.6.1.2.1.1.1.0").text(), test::Snmpd::description);  // UTF-8 intact
    EXPECT_EQ(values.at("1.3.6.1.2.1.1.5.0").text(), test::Snmpd::systemName);
    EXPECT_EQ(values.at("1.3.6.1.2.1.1.3.0").kind(), SNMPValue::Kind::ticks);
    EXPECT_TRUE(values.at("1.3.6.1.2.1.1.99.0").isNoSuch());
}

TEST_F(SNMPClientAgainstSnmpd, GetNextAndGetBulkFollowTheAgentsOrder) {
    const auto next = client().getNext({"1.3.6.1.2.1.1.5"});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].first, "1.3.6.1.2.1.1.5.0");

    const auto bulk = client().getBulk({"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.2.2.1.1"}, 1, 3);
    ASSERT_EQ(bulk.size(), 4u);
    EXPECT_EQ(bulk[0].first, "1.3.6.1.2.1.1.6.0");  // the non-repeater's successor
    for (std::size_t i = 1; i < bulk.size(); ++i) EXPECT_TRUE(bulk[i].first.starts_with("1.3.6.1.2.1.2.2.1.")) << bulk[i].first;
}

TEST_F(SNMPClientAgainstSnmpd, WalkEqualsSnmpwalk) {
    // Subtrees whose values stay put between two reads (sysUpTime moves and is compared by name).
    for (const std::string root : {"1.3.6.1.2.1.1", "1.3.6.1.2.1.2.2.1.2", "1.3.6.1.2.1.2.2.1.6", "1.3.6.1.2.1.2.2.1.3"}) {
        auto ours = test::netSnmpForm(client().walk(root, 20000));
        auto theirs = toolWalk("snmpwalk", "." + root);
        ASSERT_FALSE(theirs.empty()) << root;
        for (auto* rows : {&ours, &theirs})
            for (auto& row : *rows)
                if (row.first == "1.3.6.1.2.1.1.3.0") row.second = "sysUpTime";
        EXPECT_EQ(ours, theirs) << root;
    }
}

// Tables whose rows come and go with the machine's processes and connections: while other tests
// run, the two walks see different rows there.
bool changesWithTheMachine(const std::string& oid) {
    static const char* const tables[] = {
        "1.3.6.1.2.1.25.4.",  // running programs
        "1.3.6.1.2.1.25.5.",  // their use of processor and memory
        "1.3.6.1.2.1.25.2.",  // storage (mounts of other tests)
        "1.3.6.1.2.1.25.3.8.",  // file systems (the same mounts, such as other tests' network namespaces)
        "1.3.6.1.2.1.6.13.", "1.3.6.1.2.1.6.19.", "1.3.6.1.2.1.6.20.",  // TCP connections and listeners
        "1.3.6.1.2.1.7.5.",   "1.3.6.1.2.1.7.7.",                       // UDP endpoints
        "1.3.6.1.2.1.4.22.",  "1.3.6.1.2.1.4.35.",                      // neighbour caches
    };
    for (const auto* table : tables)
        if (oid.starts_with(table)) return true;
    return false;
}

TEST_F(SNMPClientAgainstSnmpd, LongWalkHasTheSameObjectsAsSnmpbulkwalk) {
    // Counters move between the two walks, so only the names and their order are compared. Other
    // tests running beside this one add and remove rows of further tables now and then; a fault of
    // the walk shows in every pair of walks, such a coincidence not in three in a row.
    std::vector<std::string> ourNames, theirNames;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto ours = client().walk("1.3.6.1.2.1", 20000);
        const auto theirs = toolWalk("snmpbulkwalk", ".1.3.6.1.2.1");
        ASSERT_GT(theirs.size(), 100u);
        ourNames.clear();
        theirNames.clear();
        for (const auto& row : ours)
            if (!changesWithTheMachine(row.first)) ourNames.push_back(row.first);
        for (const auto& row : theirs)
            if (!changesWithTheMachine(row.first)) theirNames.push_back(row.first);
        ASSERT_GT(theirNames.size(), 100u);
        if (ourNames == theirNames) break;
    }
    EXPECT_EQ(ourNames, theirNames);
}

TEST_F(SNMPClientAgainstSnmpd, WalkRowLimitCutsAfterTheFillingReply) {
    const auto rows = client().walk("1.3.6.1.2.1", 30);
    EXPECT_GE(rows.size(), 30u);
    EXPECT_LE(rows.size(), 30u + 11u);
}

TEST_F(SNMPClientAgainstSnmpd, WrongCommunityGetsNoAnswer) {
    const SNMPClient wrong("127.0.0.1", "falsch", 0.3, 1, agent_->port());
    try {
        wrong.get({"1.3.6.1.2.1.1.5.0"});
        FAIL() << "answered";
    } catch (const NetError& error) {
        EXPECT_EQ(error.kind(), NetError::Kind::timeout);
        EXPECT_STREQ(error.what(), "Zeitüberschreitung");
    }
}

}  // namespace
}  // namespace qv
