#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Quorvantis/health/HealthStateFile.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

class NetHealthSessions : public HealthFixture {
protected:
    MANetStation station(const std::string& ip, int deviceType, const std::string& version = "",
                         const std::string& showfile = "", double secondsAgo = 1) const {
        MANetStation s;
        s.ip = ip;
        s.version = MANet::Version::ma3;
        s.info.deviceType = deviceType;
        s.info.softwareVersion = version;
        s.info.showfile = showfile;
        s.lastSeen = fake.now() - fromSeconds(secondsAgo);
        return s;
    }
    void publish(std::vector<MANetStation> members, std::optional<std::string> master) {
        health->publishMASessions({MASession{"ma3/abc", MANet::Version::ma3, "FOH", master, std::move(members)}}, fake.now());
    }
    NetProblem maProblem(const std::string& key, bool notified, bool maintenance = false,
                         const std::string& text = "hat die Session verlassen") const {
        NetProblem p;
        p.id = key;
        p.device = "grandMA3 FOH";
        p.text = text;
        p.severity = NetSeverity::average;
        p.start = fake.now();
        p.notified = notified;
        p.maintenance = maintenance;
        return p;
    }
};

TEST_F(NetHealthSessions, StationComparedWithTheSessionReference) {
    const auto v1 = "2.1.1.5";
    const auto v2 = "2.2.5.2";
    const auto master = station("10.0.0.1", 2, v1, "Tour");  // a processing unit as master
    const auto console = station("10.0.0.2", 1, v2, "Tour");
    const auto backup = station("10.0.0.3", 1, v2, "Probe");
    const auto quiet = station("10.0.0.4", 1, "", "");
    publish({console, master, backup, quiet}, "10.0.0.1");
    const std::string versions = "Version " + MANet::publicVersion(v2) + " ≠ " + MANet::publicVersion(v1);
    EXPECT_EQ(health->maSync(master), (MASync{MASync::Kind::inSync, {}}));
    EXPECT_EQ(health->maSync(console), (MASync{MASync::Kind::differs, versions}));
    EXPECT_EQ(health->maSync(backup), (MASync{MASync::Kind::differs, versions + ", Showfile"}));
    EXPECT_EQ(health->maSync(quiet).kind, MASync::Kind::inSync);  // nothing announced, nothing different
    EXPECT_EQ(health->maSync(station("10.0.0.9", 1)).word(), "nicht in der Session");
    EXPECT_EQ(health->maSync(station("10.0.0.2", 1, v2, "Tour", 15)).word(), "sendet nicht");
    EXPECT_EQ(health->maSync(station("10.0.0.2", 1, v2, "Tour", 14.9)).kind, MASync::Kind::differs);

    // Without a known master the first console is the reference, without a console the first member.
    fake.advance(std::chrono::seconds(6));
    publish({station("10.0.0.1", 2, v1), station("10.0.0.2", 1, v2), station("10.0.0.3", 1, v1)}, std::nullopt);
    EXPECT_EQ(health->maSync(station("10.0.0.3", 1, v1)).word(), "abweichend: Version " + MANet::publicVersion(v1) +
                                                                     " ≠ " + MANet::publicVersion(v2));
    fake.advance(std::chrono::seconds(6));
    publish({station("10.0.0.5", 6, v1), station("10.0.0.6", 6, v2)}, "10.0.0.99");
    EXPECT_EQ(health->maSync(station("10.0.0.5", 6, v1)).kind, MASync::Kind::inSync);
    EXPECT_EQ(health->maSync(station("10.0.0.6", 6, v2)).kind, MASync::Kind::differs);
}

TEST_F(NetHealthSessions, UnchangedSessionsArePublishedAtMostEveryFiveSeconds) {
    int announcements = 0;
    health->observe([&] { ++announcements; });
    auto member = station("10.0.0.1", 1);
    const auto list = [&](const std::string& name) {
        return std::vector<MASession>{MASession{"ma3/b", MANet::Version::ma3, name, {}, {member}},
                                      MASession{"ma2/a", MANet::Version::ma2, "Z", {}, {member}}};
    };
    health->publishMASessions(list("A"), fake.now());
    EXPECT_EQ(health->maSessions().front().id, "ma2/a");  // MA-Net2 before MA-Net3
    fake.advance(std::chrono::seconds(4));
    health->publishMASessions(list("A"), fake.now());
    EXPECT_EQ(announcements, 1);
    health->publishMASessions(list("B"), fake.now());  // changed: at once
    EXPECT_EQ(announcements, 2);
    fake.advance(std::chrono::seconds(5));
    health->publishMASessions(list("B"), fake.now());
    EXPECT_EQ(announcements, 3);
}

TEST_F(NetHealthSessions, NotifiedSessionProblemsSurviveARestart) {
    EXPECT_FALSE(health->maSnapshot());
    const auto kept = maProblem("ma/ma3/abc/10.0.0.2", true);
    const auto back = maProblem("ma/ma3/abc/back", true, false, "wieder erreichbar, aber nicht in der Session");
    const auto quiet = maProblem("ma/ma3/abc/10.0.0.3", false);
    const auto maintained = maProblem("ma/ma3/def/10.0.0.4", true, true);
    MASaved seed;
    seed.problems = {kept, back, quiet, maintained};
    health->restoreMA(seed);
    health->maMembers()["ma3/abc"] = {{"10.0.0.2", "FOH"}};
    health->maLabels()["ma3/abc"] = "MA-Net3-Session „FOH“";
    health->maLabels()["ma3/xyz"] = "anders";
    const auto snapshot = health->maSnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->problems.size(), 2u);
    EXPECT_EQ(snapshot->labels, (std::map<std::string, std::string>{{"ma3/abc", "MA-Net3-Session „FOH“"}}));

    // Through the state file's text into a fresh engine, which already has one of the keys open.
    const auto text = health->encodeState();
    ASSERT_TRUE(text);
    const auto file = HealthStateFile::decode(*text);
    ASSERT_TRUE(file && file->ma);
    EXPECT_EQ(*file->ma, *snapshot);
    health.reset();
    auto next = makeEngine();
    MASaved present;
    present.problems = {maProblem("ma/ma3/abc/10.0.0.2", true, false, "schon offen")};
    present.members["ma3/abc"] = {{"10.0.0.2", "neu"}};
    present.labels["ma3/abc"] = "neu";
    next->restoreMA(present);
    next->restoreMA(*file->ma);
    EXPECT_EQ(next->problem("ma/ma3/abc/10.0.0.2")->text, "schon offen");
    EXPECT_EQ(next->maLabels().at("ma3/abc"), "neu");
    EXPECT_EQ(next->maMembers().at("ma3/abc").at("10.0.0.2"), "neu");
    EXPECT_TRUE(next->afterReturn().contains(back.id));
    EXPECT_TRUE(next->maRestored().contains(back.id));
}

TEST_F(NetHealthSessions, StateFileWithAnIncompleteSessionPartIsUnreadable) {
    for (const char* missing : {"problems", "members", "labels"}) {
        nlohmann::json ma{{"problems", nlohmann::json::array()}, {"members", nlohmann::json::object()},
                          {"labels", nlohmann::json::object()}};
        ma.erase(missing);
        const nlohmann::json file{{"config", nlohmann::json::object()},
                                  {"deviceMaintenance", nlohmann::json::array()},
                                  {"resolved", nlohmann::json::array()},
                                  {"ma", ma}};
        EXPECT_FALSE(HealthStateFile::decode(file.dump())) << missing;
    }
}

TEST(NetHealthSessionTexts, BackTextAndVersionPrefix) {
    EXPECT_EQ(NetHealth::sessionBackText("MA-Net3-Session „FOH“", std::nullopt),
              "hatte die MA-Net3-Session „FOH“ verlassen – nach {dauer} wieder drin ({von}–{bis})");
    EXPECT_EQ(NetHealth::sessionBackText("A", std::string("B")), "hatte die A verlassen – nach {dauer} in der B ({von}–{bis})");
    EXPECT_EQ(NetHealth::maVersion("ma3/id/7"), "ma3");
    EXPECT_EQ(NetHealth::maVersion("//ma2/x"), "ma2");
    EXPECT_EQ(NetHealth::maVersion(""), "");
    EXPECT_EQ(MASaved::sessionOf("ma/ma3/abc/10.0.0.2"), "ma3/abc");
    EXPECT_EQ(MASaved::sessionOf("ma//ma2/id/5//x"), "ma2/id/5");
}

TEST(MASessionJSON, RoundTripInBothDateFormsAndRequiredKeys) {
    MANetStation member;
    member.ip = "10.0.0.2";
    member.lastSeen = Clock::WallTime{} + std::chrono::seconds(1700000000);
    MASession session{"ma3/abc", MANet::Version::ma3, "FOH", "10.0.0.2", {member}, std::vector<std::string>{},
                      std::map<std::string, Clock::WallTime>{{"10.0.0.2", member.lastSeen}},
                      std::vector<std::string>{"10.0.0.2"}};
    for (auto form : {JSONDateForm::unixSeconds, JSONDateForm::referenceSeconds}) {
        const auto json = session.toJSON(form);
        EXPECT_EQ(json["version"], "MA-Net3");
        EXPECT_EQ(MASession::fromJSON(json, form), session);
    }
    EXPECT_EQ(session.toJSON(JSONDateForm::unixSeconds)["sessionSince"]["10.0.0.2"], 1700000000.0);
    MASession bare{"ma2/x", MANet::Version::ma2, "", {}, {}};
    const nlohmann::json json = bare.toJSON(JSONDateForm::unixSeconds);
    EXPECT_FALSE(json.contains("masterIP") || json.contains("fallbackIPs") || json.contains("sessionSince"));
    for (const char* key : {"id", "version", "name", "members"}) {
        auto without = json;
        without.erase(key);
        EXPECT_FALSE(MASession::fromJSON(without, JSONDateForm::unixSeconds)) << key;
    }
}

}  // namespace
}  // namespace qv::test
