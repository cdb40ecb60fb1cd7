// The lighting watch in virtual time: universes that ran and lost every sender, senders that
// vanished while their universes run on, and the compact universe lists of the texts.
#include <gtest/gtest.h>

#include "Quorvantis/health/LightingWatch.h"
#include "app/health/HealthTestSupport.h"

namespace qv::test {
namespace {

using WatchUniverses = LightingWatch::Universes;

UniverseKey watchSACN(int n) { return {NetProtocol::sacn, n}; }

TEST(LightingWatchTexts, CompactListsAndTexts) {
    struct Case {
        WatchUniverses universes;
        std::string list;
    };
    const std::vector<Case> cases{
        {{watchSACN(1), watchSACN(2), watchSACN(3), watchSACN(5), {NetProtocol::artnet, 17}}, "Art-Net 17 (0:1:1) \u00B7 sACN 1\u20133, 5"},
        {{{NetProtocol::manet2, 4}}, "MA-Net2 4"},
        {{watchSACN(1), watchSACN(3), watchSACN(5), watchSACN(7), watchSACN(9), watchSACN(11), watchSACN(13), watchSACN(15), watchSACN(17)},
         "sACN 1, 3, 5, 7, 9, 11, 13, 15 \u2026"},
    };
    for (const auto& c : cases) EXPECT_EQ(LightingWatch::list(c.universes), c.list);
    EXPECT_EQ(LightingWatch::lossText({watchSACN(5)}), "sACN-Universum 5: keine Daten mehr (lief vorher)");
    EXPECT_EQ(LightingWatch::backText({watchSACN(1), watchSACN(2), watchSACN(3), {NetProtocol::artnet, 17}}),
              "4 Universen: wieder Daten \u2013 Art-Net 17 (0:1:1) \u00B7 sACN 1\u20133");
}

class LightingWatchRun : public HealthFixture {
protected:
    LightingWatch watch;
    std::map<UniverseKey, std::vector<std::pair<std::string, std::string>>> feeding;  // universe -> (ip, name)

    void SetUp() override {
        HealthFixture::SetUp();
        watch.attach(health.get());
    }
    // The universes as the packet refresh builds them: every listed sender heard just now.
    std::vector<UniverseState> universes() const {
        std::vector<UniverseState> out;
        for (const auto& [key, senders] : feeding) {
            UniverseState u;
            u.key = key;
            u.builtAt = fake.now();
            for (const auto& [ip, name] : senders) {
                SourceState s;
                s.id = ip;
                s.ip = ip;
                s.name = name;
                s.lastSeen = fake.now();
                u.sources.push_back(s);
            }
            out.push_back(std::move(u));
        }
        return out;
    }
    void seconds(int n) {
        for (int i = 0; i < n; ++i) {
            wait(1);
            watch.evaluate(universes(), monitor->config().devices, fake.now());
        }
    }
};

TEST_F(LightingWatchRun, LostUniversesOpenAsOneGroupAndCloseWithEveryUniverseOfTheIncident) {
    for (int n = 1; n <= 3; ++n) feeding[watchSACN(n)] = {{"10.0.0.9", "Pult"}};
    seconds(10);
    feeding.clear();
    seconds(5);
    EXPECT_FALSE(health->problem("dmx/lost/10.0.0.9"));
    seconds(1);
    const NetProblem* p = health->problem("dmx/lost/10.0.0.9");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text, "3 Universen: keine Daten mehr (lief vorher) \u2013 sACN 1\u20133");
    EXPECT_EQ(p->device, "Pult");
    EXPECT_EQ(p->severity, NetSeverity::high);

    // One universe back: the text shrinks; all back: closed 5 s later naming all three.
    feeding[watchSACN(2)] = {{"10.0.0.9", "Pult"}};
    seconds(1);
    EXPECT_EQ(health->problem("dmx/lost/10.0.0.9")->text, "2 Universen: keine Daten mehr (lief vorher) \u2013 sACN 1, 3");
    for (int n = 1; n <= 3; ++n) feeding[watchSACN(n)] = {{"10.0.0.9", "Pult"}};
    seconds(5);
    EXPECT_TRUE(health->problem("dmx/lost/10.0.0.9"));
    seconds(1);
    EXPECT_FALSE(health->problem("dmx/lost/10.0.0.9"));
    EXPECT_EQ(health->resolved().front().clearedText, std::optional<std::string>("3 Universen: wieder Daten \u2013 sACN 1\u20133"));
    EXPECT_TRUE(watch.incident().empty());
}

TEST_F(LightingWatchRun, AUniverseThatRanNineSecondsLeavesNoTrace) {
    feeding[watchSACN(7)] = {{"10.0.0.9", "Pult"}};
    watch.evaluate(universes(), {}, fake.now());
    seconds(8);  // heard for 9 s in all
    feeding.clear();
    seconds(10);
    EXPECT_TRUE(watch.lost().empty());
    EXPECT_TRUE(health->problems().empty());
}

TEST_F(LightingWatchRun, AVanishedSenderWhoseUniversesRunOnIsItsOwnProblem) {
    struct Case {
        std::vector<int> universes;
        std::string text;
    };
    const std::vector<Case> cases{
        {{5}, "Quelle weg (10.0.0.9) \u2013 sACN 5 l\u00E4uft \u00FCber Backup weiter"},
        {{5, 6}, "Quelle weg (10.0.0.9) \u2013 sACN 5\u20136 laufen \u00FCber Backup weiter"},
    };
    for (const auto& c : cases) {
        feeding.clear();
        for (int n : c.universes) feeding[watchSACN(n)] = {{"10.0.0.9", "Pult"}, {"10.0.0.8", "Backup"}};
        seconds(11);
        for (int n : c.universes) feeding[watchSACN(n)] = {{"10.0.0.8", "Backup"}};
        seconds(6);
        const NetProblem* p = health->problem("dmx/src/10.0.0.9");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->text, c.text);
        EXPECT_EQ(p->severity, NetSeverity::average);
        EXPECT_FALSE(health->problem("dmx/lost/10.0.0.9"));
        watch.reset("Lichtdaten zurückgesetzt");
        EXPECT_FALSE(health->problem("dmx/src/10.0.0.9"));
    }
}

TEST_F(LightingWatchRun, OutsideSessionSendersDoNotCountAndResetEndsIncidentsAtOnce) {
    feeding[watchSACN(1)] = {{"10.0.0.9", "Pult"}};
    seconds(11);
    // The sender is still heard but outside the session: the universe counts as lost.
    auto list = universes();
    list[0].sources[0].outsideSession = true;
    for (int i = 0; i < 6; ++i) {
        wait(1);
        list[0].builtAt = list[0].sources[0].lastSeen = fake.now();
        watch.evaluate(list, {}, fake.now());
    }
    ASSERT_TRUE(health->problem("dmx/lost/10.0.0.9"));
    watch.reset("\u00DCberwachung gestoppt");
    EXPECT_FALSE(health->problem("dmx/lost/10.0.0.9"));
    EXPECT_TRUE(watch.incident().empty());
    EXPECT_NE(log().back().find("\u00DCberwachung gestoppt"), std::string::npos) << log().back();
}

}  // namespace
}  // namespace qv::test
