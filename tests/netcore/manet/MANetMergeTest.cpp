// MANet::Announce::merge: how a station's running record follows its partial and full announcements.
#include <gtest/gtest.h>

#include "NetCore/lighting/MANet.h"
#include "netcore/manet/MANetTestPackets.h"
#include "platform/Clock.h"

namespace qv {
namespace {

using namespace manettest;
using Announce = MANet::Announce;

// The record of a console after its full announcement and a session-name message.
Announce consoleRecord() {
    Announce a = *MANet::parseAnnounce(consoleFullAnnouncement(), MANet::Version::ma2);
    a.sessionName = "SIM-Show";
    return a;
}

TEST(MANetMerge, PartialAnnouncementChangesOnlyWhatItCarries) {
    Announce record = consoleRecord();
    Announce partial;
    partial.sessionID = "00112233445566aa";
    Announce expected = record;
    expected.sessionID = partial.sessionID;
    record.merge(partial);
    EXPECT_EQ(record, expected);

    // Present but empty station name, empty master and zero type of a partial are no news.
    Announce blank;
    blank.stationName = "";
    record.merge(blank);
    EXPECT_EQ(record, expected);
}

TEST(MANetMerge, FullAnnouncementWithoutSessionLeavesIt) {
    struct Case {
        int deviceType;
        bool keepsSessionNumber;
    };
    for (const auto& c : {Case{1, false}, Case{2, false}, Case{6, true}}) {
        Announce record = consoleRecord();
        record.deviceType = c.deviceType;
        Announce left;
        left.fullStatus = true;
        left.deviceType = c.deviceType;
        left.name = "Oberbeleuchter-Main";
        record.merge(left);
        EXPECT_EQ(record.sessionName, "") << c.deviceType;
        EXPECT_EQ(record.masterIP, "") << c.deviceType;
        EXPECT_FALSE(record.sessionSlot) << c.deviceType;
        EXPECT_EQ(record.sessionNumber.has_value(), c.keepsSessionNumber) << c.deviceType;
        EXPECT_EQ(record.masterPriority, 2) << "absent priority is no news";
        EXPECT_TRUE(record.fullStatus);
    }
}

TEST(MANetMerge, MasterSlotAndType) {
    // A full announcement states master and slot as they are; the slot alone keeps the session.
    Announce record = consoleRecord();
    Announce full;
    full.fullStatus = true;
    full.deviceType = 2;
    full.sessionSlot = 4;
    record.merge(full);
    EXPECT_EQ(record.masterIP, "");
    EXPECT_EQ(record.sessionSlot, 4);
    EXPECT_EQ(record.sessionName, "SIM-Show");
    EXPECT_EQ(record.deviceType, 2) << "a full announcement replaces the type";
    EXPECT_FALSE(record.sessionNumber) << "no master, not a node";

    // A partial one takes a master only when it names one, a type only when none is known,
    // and a slot when present.
    Announce partial;
    partial.deviceType = 6;
    partial.sessionSlot = 7;
    record.merge(partial);
    EXPECT_EQ(record.deviceType, 2);
    EXPECT_EQ(record.sessionSlot, 7);
    EXPECT_EQ(record.masterIP, "");
    partial.masterIP = "10.0.0.1";
    record.merge(partial);
    EXPECT_EQ(record.masterIP, "10.0.0.1");

    Announce unknown;
    unknown.merge(partial);
    EXPECT_EQ(unknown.deviceType, 6);
    EXPECT_FALSE(unknown.fullStatus);
}

TEST(MANetMerge, FullStatusNeverChanges) {
    Announce partialRecord;
    partialRecord.merge(consoleRecord());
    EXPECT_FALSE(partialRecord.fullStatus);
    Announce fullRecord = consoleRecord();
    fullRecord.merge(Announce{});
    EXPECT_TRUE(fullRecord.fullStatus);
}

TEST(MANetMerge, TextFieldsAndPorts) {
    Announce record = consoleRecord();
    record.nodePorts = {{1, true, 1}};
    Announce news;
    news.name = "Neu";
    news.stationName = "Neu ";
    news.showfile = "Show";
    news.softwareVersion = "3.9.60.91";
    news.mac = "00:00:00:00:00:01";
    news.netmask = "255.255.0.0";
    news.sessionName = "Probe";
    news.sessionNumber = 3;
    news.masterPriority = 0;
    record.merge(news);
    EXPECT_EQ(record.name, "Neu");
    EXPECT_EQ(record.stationName, "Neu ");
    EXPECT_EQ(record.showfile, "Show");
    EXPECT_EQ(record.softwareVersion, "3.9.60.91");
    EXPECT_EQ(record.mac, "00:00:00:00:00:01");
    EXPECT_EQ(record.netmask, "255.255.0.0");
    EXPECT_EQ(record.sessionName, "Probe");
    EXPECT_EQ(record.sessionNumber, 3);
    EXPECT_EQ(record.masterPriority, 0);
    EXPECT_EQ(record.nodePorts.size(), 1u) << "an empty port list is no news";
    news.nodePorts = {{1, false, 2}, {2, true, 3}};
    record.merge(news);
    EXPECT_EQ(record.nodePorts, news.nodePorts);
}

class MANetJoinMerge : public testing::Test {
protected:
    Announce join(std::uint8_t session, std::uint8_t macLast) {
        Bytes b = ma2(70, 6, 0x58);
        b[48] = session;
        put(b, 56, {0x00, 0x0A, 0x0B, 0x00, 0x00, macLast});
        return *MANet::parseAnnounce(b, MANet::Version::ma2);
    }
    FakeClock clock_;
    ScopedClock use_{clock_};
};

TEST_F(MANetJoinMerge, JoinsWithin30SecondsAccumulate) {
    Announce node;
    node.merge(join(3, 0x22));
    clock_.advance(std::chrono::seconds(10));
    node.merge(join(3, 0x11));
    EXPECT_EQ(node.joinedPeers, (std::vector<std::string>{"00:0a:0b:00:00:11", "00:0a:0b:00:00:22"}));
    EXPECT_EQ(node.joinedSession, 3);
    EXPECT_EQ(node.joinedAt, clock_.now());

    clock_.advance(std::chrono::seconds(30));  // exactly 30 s: still together
    node.merge(join(4, 0x11));
    EXPECT_EQ(node.joinedPeers.size(), 2u) << "duplicates are dropped";
    EXPECT_EQ(node.joinedSession, 4);

    clock_.advance(std::chrono::seconds(31));
    node.merge(join(4, 0x33));
    EXPECT_EQ(node.joinedPeers, std::vector<std::string>{"00:0a:0b:00:00:33"});
}

TEST_F(MANetJoinMerge, AnnouncementWithoutJoinKeepsThePeers) {
    Announce node;
    node.merge(join(3, 0x22));
    const auto peers = node.joinedPeers;
    clock_.advance(std::chrono::seconds(60));
    node.merge(Announce{});
    EXPECT_EQ(node.joinedPeers, peers);
    EXPECT_EQ(node.joinedSession, 3);
}

}  // namespace
}  // namespace qv
