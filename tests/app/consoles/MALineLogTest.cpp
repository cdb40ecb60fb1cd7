// The console monitor's line log on both sides: continuous numbers, lines from a number on, the
// bounded length, a client that appends only what is new and starts over after a clear, the
// checksum, and the wire form of a line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/consoles/MALineLog.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {
namespace {

const Clock::WallTime maTestStart = *fromUnixSeconds(1'760'000'000.0);

template <typename Lines>
std::vector<std::int64_t> numbersOf(const Lines& lines) {
    std::vector<std::int64_t> numbers;
    for (const auto& line : lines) numbers.push_back(line.number);
    return numbers;
}

MALineLog serverWith(int count) {
    MALineLog log;
    for (int i = 1; i <= count; ++i)
        log.append(maTestStart + fromSeconds(i), "FOH", "Zeile " + std::to_string(i), MALine::Kind::info);
    return log;
}

TEST(MALineLog, NumbersContinuouslyAndHandsOutTheLinesAfterANumber) {
    const auto log = serverWith(5);
    EXPECT_EQ(numbersOf(log.lines()), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(log.lastNumber(), 5);
    struct Case {
        std::int64_t after;
        std::size_t limit;
        std::vector<std::int64_t> numbers;
    };
    const Case cases[] = {
        {0, MALineLog::capacity, {1, 2, 3, 4, 5}},
        {-7, MALineLog::capacity, {1, 2, 3, 4, 5}},
        {2, MALineLog::capacity, {3, 4, 5}},
        {5, MALineLog::capacity, {}},
        {99, MALineLog::capacity, {}},
        {0, 2, {4, 5}},  // a limit keeps the newest
        {3, 5, {4, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbersOf(log.after(c.after, c.limit)), c.numbers) << "after " << c.after << ", limit " << c.limit;
}

TEST(MALineLog, KeepsTheNewestLinesAndNumbersOnBeyondTheCapacity) {
    auto log = serverWith(static_cast<int>(MALineLog::capacity) + 2);
    EXPECT_EQ(log.lines().size(), MALineLog::capacity);
    EXPECT_EQ(log.lines().front().number, 3);
    EXPECT_EQ(log.after(0).front().number, 3);
    EXPECT_EQ(log.append(maTestStart, "FOH", "weiter", MALine::Kind::info).number,
              static_cast<std::int64_t>(MALineLog::capacity) + 3);

    // A client never holds more either, however much arrives.
    MALineLog client;
    auto batch = log.batch(0);
    for (int i = 0; i < 3; ++i) batch.lines.push_back({batch.last + 1 + i, maTestStart, "FOH", "mehr", MALine::Kind::info});
    client.take(batch);
    EXPECT_EQ(client.lines().size(), MALineLog::capacity);
    EXPECT_EQ(client.lines().back().number, batch.last + 3);
}

TEST(MALineLog, AClientAppendsOnlyNewLinesAndStartsOverOnAnotherEpoch) {
    const auto server = serverWith(3);
    auto line = [](std::int64_t number, const std::string& text) {
        return MALine{number, maTestStart, "FOH", text, MALine::Kind::info};
    };
    struct Case {
        const char* what;
        bool sameEpoch;
        std::int64_t last;
        std::vector<MALine> lines;
        std::vector<std::int64_t> numbers;
        std::string lastText;
    };
    const Case cases[] = {
        {"overlapping batch", true, 5, {line(2, "x"), line(3, "x"), line(4, "vier"), line(5, "fünf")}, {1, 2, 3, 4, 5}, "fünf"},
        {"the same lines again", true, 3, {line(1, "x"), line(2, "x"), line(3, "x")}, {1, 2, 3}, "Zeile 3"},
        {"a gap is kept", true, 8, {line(7, "sieben"), line(8, "acht")}, {1, 2, 3, 7, 8}, "acht"},
        {"cleared and refilled", false, 2, {line(1, "neu 1"), line(2, "neu 2")}, {1, 2}, "neu 2"},
        {"cleared and empty", false, 0, {}, {}, ""},
    };
    for (const auto& c : cases) {
        MALineLog client;
        client.take(server.batch(0));
        ASSERT_EQ(client.epoch(), server.epoch());
        const MALineBatch batch{c.sameEpoch ? server.epoch() : "anderes-epoch", c.last, "", c.lines};
        client.take(batch);
        EXPECT_EQ(numbersOf(client.lines()), c.numbers) << c.what;
        EXPECT_EQ(client.lines().empty() ? "" : client.lines().back().text, c.lastText) << c.what;
        EXPECT_EQ(client.epoch(), batch.epoch) << c.what;
        EXPECT_EQ(client.lastNumber(), c.last) << c.what;
    }
}

TEST(MALineLog, ClearingStartsTheNumbersAndTheEpochAfresh) {
    auto server = serverWith(4);
    MALineLog client;
    client.take(server.batch(0));
    const auto oldEpoch = server.epoch();
    server.clear();
    EXPECT_TRUE(server.lines().empty());
    EXPECT_EQ(server.lastNumber(), 0);
    EXPECT_NE(server.epoch(), oldEpoch);
    client.take(server.batch(client.lastNumber()));
    EXPECT_TRUE(client.lines().empty()) << "the empty batch of the new epoch already clears the client";
    EXPECT_EQ(server.append(maTestStart, "FOH", "neu", MALine::Kind::info).number, 1);
    client.take(server.batch(client.lastNumber()));
    EXPECT_EQ(numbersOf(client.lines()), std::vector<std::int64_t>{1});
}

TEST(MALineLog, TheChecksumIsEqualExactlyForEqualState) {
    const auto server = serverWith(3);
    MALineLog client;
    client.take(MALineBatch::fromJSON(RemoteStateJSON::decode(RemoteStateJSON::encode(server.batch(0).toJSON()))).value());
    EXPECT_EQ(client.checksum(), server.checksum()) << "a mirror read back from the wire";
    EXPECT_EQ(server.batch(0).checksum, server.checksum());
    EXPECT_EQ(server.checksum().size(), 16u);

    struct Case {
        const char* what;
        void (*change)(MALine&);
    };
    const Case cases[] = {
        {"text", [](MALine& l) { l.text += "!"; }},
        {"station", [](MALine& l) { l.station = "Backup"; }},
        {"kind", [](MALine& l) { l.kind = MALine::Kind::error; }},
        {"date by one millisecond", [](MALine& l) { l.date += std::chrono::milliseconds(1); }},
    };
    for (const auto& c : cases) {
        auto batch = server.batch(0);
        c.change(batch.lines[1]);
        MALineLog changed;
        changed.take(batch);
        EXPECT_NE(changed.checksum(), server.checksum()) << c.what;
    }
    MALineLog sameLinesOtherEpoch;
    auto batch = server.batch(0);
    batch.epoch = "anderes-epoch";
    sameLinesOtherEpoch.take(batch);
    EXPECT_NE(sameLinesOtherEpoch.checksum(), server.checksum());
}

TEST(MALine, TravelsWithItsKindAsACodeAndItsDateInMilliseconds) {
    const std::pair<MALine::Kind, int> kinds[] = {
        {MALine::Kind::save, 0},    {MALine::Kind::login, 1},   {MALine::Kind::error, 2}, {MALine::Kind::warning, 3},
        {MALine::Kind::session, 4}, {MALine::Kind::command, 5}, {MALine::Kind::info, 6},
    };
    for (const auto& [kind, code] : kinds) {
        const MALine line{7, maTestStart + std::chrono::microseconds(1'234'567), "FOH", "t", kind};
        const auto json = line.toJSON();
        EXPECT_EQ(json.at("k"), code);
        EXPECT_EQ(json.at("d").get<double>(), 1'760'000'001.234);
        const auto back = MALine::fromJSON(RemoteStateJSON::decode(RemoteStateJSON::encode(json)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->kind, kind);
        EXPECT_EQ(back->date, maTestStart + std::chrono::milliseconds(1234));
    }
    struct Case {
        const char* json;
        bool read;
        MALine::Kind kind;
    };
    const Case cases[] = {
        {R"({"n":1,"t":"x","k":9})", true, MALine::Kind::info},
        {R"({"n":1,"t":"x","k":"command"})", true, MALine::Kind::info},
        {R"({"n":1,"t":"x"})", true, MALine::Kind::info},
        {R"({"t":"x","k":5})", false, MALine::Kind::info},
        {R"({"n":1.5,"t":"x"})", false, MALine::Kind::info},
        {R"({"n":1})", false, MALine::Kind::info},
        {R"({"n":1,"t":"x","k":5,"d":"gestern"})", true, MALine::Kind::command},
    };
    for (const auto& c : cases) {
        const auto line = MALine::fromJSON(nlohmann::json::parse(c.json));
        EXPECT_EQ(line.has_value(), c.read) << c.json;
        if (line) {
            EXPECT_EQ(line->kind, c.kind) << c.json;
        }
    }
    const auto batch = MALineBatch::fromJSON(nlohmann::json::parse(R"({"epoch":"e","last":2,"lines":[{"n":1,"t":"a"},{"x":1}]})"));
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->lines.size(), 1u) << "an unreadable line is left out, not the batch";
    EXPECT_FALSE(MALineBatch::fromJSON(nlohmann::json::parse(R"({"last":2,"lines":[]})")));
}

}  // namespace
}  // namespace qv
