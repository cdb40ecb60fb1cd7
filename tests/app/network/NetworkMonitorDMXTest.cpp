// The senders of a universe as the DMX views read them from the monitor: ordered by priority (none
// as 0), then the one heard last; named by the address's known name, else their own; the node
// output flag; and the patch fixtures that lie on a universe, Art-Net offset included.
#include "app/network/DMXTestSupport.h"

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/DMXGridRules.h"
#include "Quorvantis/patch/PatchFixture.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qv::monitor_dmx_test {
namespace {

using namespace std::chrono_literals;

class NetworkMonitorDMXTest : public test::DMXMonitorFixture {
protected:
    void sacn(int universe, std::uint8_t cidByte, const std::string& name, int priority, const std::string& from) {
        hearSACN(universe, cidByte, name, priority, from, cidByte);
    }

    std::vector<std::string> names(const UniverseKey& universe) const {
        std::vector<std::string> result;
        for (const auto& s : monitor->dmxSources(universe)) result.push_back(s.name);
        return result;
    }
};

TEST_F(NetworkMonitorDMXTest, SendersByPriorityThenMostRecent) {
    sacn(1, 1, "Alt", 100, "10.0.0.1");
    fake.advance(1s);
    sacn(1, 2, "Neu", 100, "10.0.0.2");
    sacn(1, 3, "Backup", 50, "10.0.0.3");
    fake.advance(1s);
    sacn(1, 4, "Haupt", 150, "10.0.0.4");
    EXPECT_EQ(names({NetProtocol::sacn, 1}), (std::vector<std::string>{"Haupt", "Neu", "Alt", "Backup"}));
    const auto sources = monitor->dmxSources({NetProtocol::sacn, 1});
    EXPECT_EQ(sources[0].ip, "10.0.0.4");
    EXPECT_EQ(sources[0].priority, 150);
    ASSERT_FALSE(sources[0].data.empty());
    EXPECT_EQ(sources[0].data[0], 4);
    EXPECT_TRUE(monitor->dmxSources({NetProtocol::sacn, 2}).empty());
    EXPECT_TRUE(monitor->dmxSources({NetProtocol::artnet, 1}).empty());
}

TEST_F(NetworkMonitorDMXTest, KnownNameOfTheAddressWinsOverTheAnnouncedOne) {
    NetDevice console;
    console.name = "Pult FOH";
    console.ip = "10.0.0.1";
    monitor->upsert(console);
    sacn(1, 1, "grandMA", 100, "10.0.0.1");
    sacn(1, 2, "Backup", 90, "10.0.0.2");
    EXPECT_EQ(names({NetProtocol::sacn, 1}), (std::vector<std::string>{"Pult FOH", "Backup"}));
    EXPECT_EQ(monitor->displayName("10.0.0.1"), "Pult FOH");
    EXPECT_EQ(monitor->displayName("10.0.0.9"), "10.0.0.9");
}

TEST_F(NetworkMonitorDMXTest, NodeOutputOnlyForAReportedUniverse) {
    EXPECT_FALSE(monitor->nodeOutputActive(1));  // no node known
    ArtNodeState node;
    node.ip = "10.0.0.20";
    node.shortName = "Node 1";
    node.activeOutputs = {1, 17};
    monitor->setUniversesForTests({}, {node});
    EXPECT_TRUE(monitor->nodeOutputActive(1));
    EXPECT_TRUE(monitor->nodeOutputActive(17));
    EXPECT_FALSE(monitor->nodeOutputActive(2));
    EXPECT_EQ(monitor->displayName("10.0.0.20"), "Node 1");
}

PatchFixture fixture(std::string name, std::int64_t universe, std::int64_t address) {
    PatchFixture f;
    f.name = std::move(name);
    f.universe = universe;
    f.address = address;
    return f;
}

TEST(DMXFixturesOnUniverse, PatchUniverseOfEachProtocol) {
    const std::vector<PatchFixture> patch{fixture("B", 1, 20), fixture("A", 1, 5), fixture("Null", 0, 1),
                                          fixture("Frei", 1, 0), fixture("C", 1, 5), fixture("Zwei", 2, 1)};
    struct Case {
        UniverseKey key;
        std::int64_t offset;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{NetProtocol::sacn, 1}, 0, {"A", "C", "B"}},     // by address, equal ones in patch order
        {{NetProtocol::manet2, 2}, 5, {"Zwei"}},          // the offset only moves Art-Net
        {{NetProtocol::artnet, 0}, 1, {"Null"}},          // offset 1: Art-Net 0 is patch universe 0
        {{NetProtocol::artnet, 0}, 0, {"A", "C", "B"}},   // offset 0: Art-Net 0 is patch universe 1
        {{NetProtocol::artnet, 3}, 2, {"Zwei"}},
        {{NetProtocol::sacn, 9}, 0, {}},
        {{NetProtocol::artnet, 0}, std::int64_t{1} << 62, {}},  // an absurd offset matches nothing
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& f : DMXGridRules::fixturesOn(patch, c.offset, c.key)) got.push_back(f.name);
        EXPECT_EQ(got, c.names) << rawValue(c.key.proto) << " " << c.key.number << " offset " << c.offset;
    }
}

}  // namespace
}  // namespace qv::monitor_dmx_test
