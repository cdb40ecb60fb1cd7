#include "core/identity/QVTimeChallenges.h"
#include "core/identity/QVTimeSource.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <unistd.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto day = 24h;

// A time source whose clock, uptime, sync state and clock setter are all in the test's hands.
class TimeSourceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qv-trustedclock-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::unique_ptr<QVTimeSource> make(std::optional<fs::path> anchor = std::nullopt) {
        auto source = std::make_unique<QVTimeSource>(floor, anchor, [this] { return uptime; });
        source->isSynchronized = [this] { return synchronized; };
        source->apply = [this](Clock::WallTime t) {
            applied.push_back(t);
            return permitted;
        };
        source->now = [this] { return systemNow; };
        source->log = [this](const std::string& line) { lines.push_back(line); };
        source->onChange = [this](double seconds) { changes.push_back(seconds); };
        source->clientSetRefusal = [this] { return refusal; };
        return source;
    }
    void writeAnchor(double hardUnix, double runtime) {
        std::ofstream(anchor()) << nlohmann::json{{"hard", hardUnix}, {"runtime", runtime}}.dump();
    }
    fs::path anchor() const { return folder / "anker.json"; }

    const Clock::WallTime floor = *fromUnixSeconds(1'767'225'600);  // 2026-01-01T00:00:00Z, the build date
    Clock::WallTime systemNow = floor + 1h;
    double uptime = 100;
    bool synchronized = false;
    bool permitted = true;
    std::optional<std::string> refusal;  // the gate for clients: open unless a test closes it
    std::vector<Clock::WallTime> applied;
    std::vector<std::string> lines;
    std::vector<double> changes;
    fs::path folder;
};

TEST_F(TimeSourceFixture, ClientTimeCloseToTheSystemClockIsLeftAlone) {
    auto source = make();
    EXPECT_EQ(source->fromClient(systemNow + 120s, "10.0.0.5"), std::nullopt);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(source->fromClient(systemNow + 120500ms, "10.0.0.5"));
    EXPECT_EQ(applied.size(), 1u);
}

TEST_F(TimeSourceFixture, ServerLongUnusedAfterItsBuildDateTakesTheTrueTimeWithAWarning) {
    systemNow = floor + 1h;  // no battery clock: it woke up near its floor
    auto source = make(anchor());
    const auto trueTime = floor + 400 * day;
    const auto change = source->fromClient(trueTime, "10.0.0.5");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->to, trueTime);
    EXPECT_EQ(change->from, systemNow);
    EXPECT_EQ(change->warning, "Uhr vom gekoppelten Client 400 Tage nach dem letzten sicheren Stand – Uhr des Rechners prüfen");
    EXPECT_EQ(source->last(), change);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0], std::chrono::duration<double>(trueTime - systemNow).count());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Uhr gestellt: 2026-01-01T01:00:00Z → 2027-02-05T00:00:00Z (Quelle: gekoppelter Client, 10.0.0.5) – "
                        "Warnung: " + *change->warning);
    EXPECT_EQ(source->hardFloor(), floor) << "setting the clock does not move the hard floor";
    EXPECT_EQ(fs::status(anchor()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    auto early = make();
    ASSERT_TRUE(early->fromClient(floor + day, ""));
    EXPECT_EQ(early->last()->warning, std::nullopt);
}

TEST_F(TimeSourceFixture, WindowEndsAndThePlausibleSpan) {
    writeAnchor(toUnixSeconds(floor + 1000 * day), 0);
    auto source = make(anchor());
    const auto [lower, upper] = source->clientRange();
    EXPECT_EQ(lower, floor + 1000 * day - 120s);
    EXPECT_EQ(upper, floor + std::chrono::seconds(630'720'000));
    systemNow = floor;
    EXPECT_TRUE(source->fromClient(lower, ""));
    EXPECT_TRUE(source->fromClient(upper, ""));
    lines.clear();
    EXPECT_FALSE(source->fromClient(lower - 1s, "a"));
    EXPECT_FALSE(source->fromClient(upper + 1s, ""));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Uhr nicht gestellt (gekoppelter Client, a): 2028-09-26T23:57:59Z liegt außerhalb von "
                        "2028-09-26T23:58:00Z … 2045-12-27T00:00:00Z");

    auto fresh = make();
    systemNow = floor + 10 * day;
    lines.clear();
    EXPECT_FALSE(fresh->fromClient(floor - 1s, ""));
    EXPECT_EQ(lines, std::vector<std::string>{"Uhr nicht gestellt (gekoppelter Client): 2025-12-31T23:59:59Z liegt außerhalb des Plausiblen"});
}

TEST_F(TimeSourceFixture, SynchronizedOrForbiddenClocksStayAsTheyAre) {
    auto source = make();
    synchronized = true;
    EXPECT_FALSE(source->fromClient(floor + 2 * day, ""));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(applied.empty());
    synchronized = false;
    permitted = false;
    EXPECT_FALSE(source->fromClient(floor + 2 * day, ""));
    EXPECT_EQ(lines, std::vector<std::string>{
                         "Uhr nicht gestellt (gekoppelter Client): keine Berechtigung (CAP_SYS_TIME fehlt?) – 2026-01-01T01:00:00Z bleibt"});
    EXPECT_EQ(source->last(), std::nullopt);
    EXPECT_TRUE(changes.empty());
}

TEST_F(TimeSourceFixture, ClosedGateKeepsTheClockAndSaysWhy) {
    refusal = "aus";
    auto source = make(anchor());
    EXPECT_EQ(source->fromClient(floor + 2 * day, "Pult, 10.0.0.5"), std::nullopt);
    EXPECT_TRUE(applied.empty()) << "the clock is never touched";
    EXPECT_EQ(lines, std::vector<std::string>{"Uhr nicht gestellt (gekoppelter Client, Pult, 10.0.0.5): 2026-01-03T00:00:00Z – aus"});
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(source->last(), std::nullopt);
    EXPECT_FALSE(fs::exists(anchor()));

    refusal.reset();  // the owner allows it: the same time is taken
    ASSERT_TRUE(source->fromClient(floor + 2 * day, "Pult, 10.0.0.5"));
    EXPECT_EQ(applied, std::vector<Clock::WallTime>{floor + 2 * day});

    // Without a gate of its own a time source refuses: a test or tool never sets the machine's clock.
    auto bare = std::make_unique<QVTimeSource>(floor, std::nullopt, [this] { return uptime; });
    bare->isSynchronized = [] { return false; };
    bare->apply = [this](Clock::WallTime t) {
        applied.push_back(t);
        return true;
    };
    bare->now = [this] { return systemNow; };
    bare->log = [this](const std::string& line) { lines.push_back(line); };
    applied.clear();
    lines.clear();
    EXPECT_EQ(bare->fromClient(floor + 2 * day, ""), std::nullopt);
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(lines, std::vector<std::string>{
                         "Uhr nicht gestellt (gekoppelter Client): 2026-01-03T00:00:00Z – Stellen der Uhr durch Clients nicht freigegeben"});
}

TEST_F(TimeSourceFixture, AnchorCarriesTheHardFloorAcrossRestarts) {
    writeAnchor(toUnixSeconds(floor - day), 50);  // older than the floor: the floor wins, the run time counts
    EXPECT_EQ(make(anchor())->hardFloor(), floor + 50s);
    writeAnchor(toUnixSeconds(floor + day), -5);
    auto source = make(anchor());
    EXPECT_EQ(source->hardFloor(), floor + day);
    uptime += 30;
    EXPECT_EQ(source->hardFloor(), floor + day + 30s);
}

TEST_F(TimeSourceFixture, UnreadableAnchorIsKeptAsideAndTheFloorStartsAgain) {
    const std::pair<const char*, std::string> damaged[] = {
        {"no JSON", "{kaputt"},
        {"no object", "[1,2]"},
        {"no runtime", R"({"hard": 1800000000})"},
        {"hard not a number", R"({"hard": "gestern", "runtime": 5})"},
        {"hard out of range", R"({"hard": 1e300, "runtime": 5})"},
        {"binary", std::string("\0\xff\x01", 3)},
    };
    for (const auto& [name, content] : damaged) {
        SCOPED_TRACE(name);
        fs::remove(folder / "anker.json.defekt");
        std::ofstream(anchor(), std::ios::binary) << content;
        auto source = make(anchor());
        EXPECT_EQ(source->hardFloor(), floor);
        EXPECT_FALSE(fs::exists(anchor()));
        EXPECT_EQ(readFile(folder / "anker.json.defekt"), content) << "kept as it was";
        EXPECT_EQ(fs::status(folder / "anker.json.defekt").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        synchronized = true;
        systemNow = floor + day;
        source->tick();
        EXPECT_TRUE(fs::exists(anchor())) << "a fresh anchor takes its place";
        EXPECT_EQ(readFile(folder / "anker.json.defekt"), content);
        synchronized = false;
        fs::remove(anchor());
    }
    make(anchor());
    EXPECT_FALSE(fs::exists(folder / "anker.json.defekt-2")) << "a missing anchor is no damage";
}

// A damaged anchor may hold any number. A time past the plausible end, or a run time longer than
// the plausible span, is none the source writes: it is ignored, and the floor never leaves the
// clock's range (adding such a run time to the floor used to overflow).
TEST_F(TimeSourceFixture, AnchorBeyondThePlausibleSpanIsIgnored) {
    const double end = toUnixSeconds(floor) + QVTimeSource::plausibleSpan;
    struct Case {
        double hard;
        double runtime;
        Clock::WallTime expected;
    };
    for (const auto& [hard, runtime, expected] : {
             Case{toUnixSeconds(floor), 1e300, floor},
             Case{toUnixSeconds(floor), QVTimeSource::plausibleSpan + 1, floor},
             Case{toUnixSeconds(floor + day), 1e300, floor + day},
             Case{end + 86'400, 50, floor},
             Case{9e9, 1e9, floor},
             Case{toUnixSeconds(floor), QVTimeSource::plausibleSpan, floor + std::chrono::seconds(630'720'000)},
         }) {
        writeAnchor(hard, runtime);
        const auto source = make(anchor());
        EXPECT_EQ(source->hardFloor(), expected) << hard << " / " << runtime;
        const auto [lowest, highest] = source->clientRange();
        EXPECT_LE(lowest, highest);
    }
}

TEST_F(TimeSourceFixture, TickTakesASynchronizedClockAndResetForgetsIt) {
    auto source = make(anchor());
    synchronized = true;
    systemNow = floor + 3 * day;
    source->tick();
    auto stored = nlohmann::json::parse(*readFile(anchor()));
    EXPECT_DOUBLE_EQ(stored["hard"].get<double>(), toUnixSeconds(systemNow));
    EXPECT_DOUBLE_EQ(stored["runtime"].get<double>(), 0);
    EXPECT_EQ(source->hardFloor(), systemNow);
    systemNow = floor + std::chrono::seconds(630'720'001);
    source->tick();
    EXPECT_EQ(source->hardFloor(), floor + 3 * day);

    synchronized = false;
    systemNow = floor + 1h;
    ASSERT_TRUE(source->fromClient(floor + 4 * day, ""));
    source->reset();
    EXPECT_FALSE(fs::exists(anchor()));
    EXPECT_EQ(source->hardFloor(), floor);
    EXPECT_TRUE(source->last());
}

TEST(TimeChallengesTest, RateLimitEvictionAndOneTimeUse) {
    double uptime = 1000;
    QVTimeChallenges challenges(3, 10);
    challenges.uptime = [&] { return uptime; };
    std::vector<std::string> issued;
    for (int i = 0; i < 10; ++i) {
        auto challenge = challenges.issue("10.0.0.1");
        ASSERT_TRUE(challenge);
        EXPECT_EQ(challenge->size(), 32u);
        issued.push_back(*challenge);
        uptime += 1;
    }
    EXPECT_FALSE(challenges.issue("10.0.0.1"));
    EXPECT_TRUE(challenges.issue("10.0.0.2"));
    EXPECT_FALSE(challenges.consume(issued[6])) << "evicted as the oldest of more than three";
    EXPECT_TRUE(challenges.isOpen(issued[9]));
    EXPECT_TRUE(challenges.consume(issued[9]));
    EXPECT_FALSE(challenges.consume(issued[9]));
    uptime = 1060;  // 60 s after the first issue
    EXPECT_TRUE(challenges.issue("10.0.0.1"));
    const auto last = *challenges.issue("10.0.0.3");
    uptime += 60;
    EXPECT_FALSE(challenges.isOpen(last));
    EXPECT_FALSE(challenges.consume(last));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(TimeChallengesTest, AChallengeBelongsToTheAddressItWasIssuedTo) {
    double uptime = 500;
    QVTimeChallenges challenges(64, 10);
    challenges.uptime = [&] { return uptime; };
    const auto mine = *challenges.issue("10.0.0.1");
    EXPECT_FALSE(challenges.isOpen(mine, std::string("10.0.0.2")));
    EXPECT_FALSE(challenges.consume(mine, std::string("10.0.0.2"))) << "another caller cannot use it";
    EXPECT_TRUE(challenges.isOpen(mine, std::string("10.0.0.1"))) << "nor burn it for its owner";
    EXPECT_TRUE(challenges.consume(mine, std::string("10.0.0.1")));
    EXPECT_FALSE(challenges.consume(mine, std::string("10.0.0.1")));
}

}  // namespace
}  // namespace qv
