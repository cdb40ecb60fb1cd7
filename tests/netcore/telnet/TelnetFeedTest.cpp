// Line cleaning of the telnet reader: what a console sends, cut into reads at any point, must come
// out as the same clean lines.
#include "NetCore/telnet/TelnetReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qv::TelnetReader;

namespace {

struct Collected {
    std::vector<std::string> lines;
    std::vector<qv::Clock::WallTime> times;
};

// Feeds the chunks one after the other to a reader that is never started.
Collected feedAll(const std::vector<std::string>& chunks, qv::Clock::WallTime at = {}) {
    Collected out;
    TelnetReader reader("127.0.0.1", 1, [&](const std::string& text, qv::Clock::WallTime when) {
        out.lines.push_back(text);
        out.times.push_back(when);
    }, nullptr);
    for (const auto& chunk : chunks)
        reader.feed(std::span(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()), at);
    return out;
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

struct FeedCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> expected;
};

const std::string IAC = bytes({255});
const std::string ESC = bytes({27});

}  // namespace

class TelnetFeed : public testing::TestWithParam<FeedCase> {};

TEST_P(TelnetFeed, GivesTheCleanLines) {
    EXPECT_EQ(feedAll(GetParam().chunks).lines, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetFeed,
    testing::Values(
        FeedCase{"ConsoleSample",
                 {bytes({255, 251, 1, 255, 253, 24}) + ESC + "[32mShow saved by Velko" + ESC + "[0m\r\nLog",
                  bytes({3}) + "in user Licht\r\n" + bytes({255, 250, 24, 1, 255, 240}) + "Error: DMX",
                  " port 3\n"},
                 {"Show saved by Velko", "Login user Licht", "Error: DMX port 3"}},
        FeedCase{"LineEndsMakeNoEmptyLines", {"a\r\n\r\nb\n\rc\r\r"}, {"a", "b", "c"}},
        FeedCase{"EscapedIACIsOneByte255", {"x" + IAC + IAC + "y\n"}, {"x\xEF\xBF\xBDy"}},
        FeedCase{"TwoByteCommandsVanish", {"a" + bytes({255, 241}) + "b" + bytes({255, 249}) + "c\n"}, {"abc"}},
        FeedCase{"NegotiationCutAfterIAC", {"ab" + IAC, bytes({251}), bytes({1}) + "cd\n"}, {"abcd"}},
        FeedCase{"SubnegotiationAcrossReads", {"x" + bytes({255, 250, 24}), bytes({0, 255}), bytes({240}) + "y\n"},
                 {"xy"}},
        FeedCase{"ColourCodeAcrossReads", {"a" + ESC + "[", "1;3", "2mb\n"}, {"ab"}},
        FeedCase{"EscapeWithOneByte", {"a" + ESC + "7b" + ESC, "Mc\n"}, {"abc"}},
        FeedCase{"ControlBytesDropped", {bytes({3}) + "a" + bytes({7}) + "b" + bytes({0, 8, 11, 12}) + "c\n"}, {"abc"}},
        FeedCase{"TabStaysInsideButIsTrimmed", {"\t a\tb \t\n"}, {"a\tb"}},
        FeedCase{"UnicodeBlanksTrimmed", {"\xC2\xA0" "Bühne\xE3\x80\x80\n"}, {"Bühne"}},
        FeedCase{"CharacterCutBetweenReads", {"B\xC3", "\xBChne\n"}, {"Bühne"}},
        FeedCase{"IllFormedUTF8Replaced", {"a\xC3(\n"}, {"a\xEF\xBF\xBD("}},
        FeedCase{"BlankLineGivesNothing", {"  \t \r\n", "\x1b[0m\r\n"}, {}},
        FeedCase{"LineWithoutEndWaits", {"noch offen"}, {}}),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });

TEST(TelnetFeedLimits, PartialLineIsCutAtTheLimitAndTheRestDropped) {
    const std::size_t limit = 16384;
    // Exactly at the limit the partial line still waits for its end.
    auto atLimit = feedAll({std::string(limit, 'x'), "y\n"});
    ASSERT_EQ(atLimit.lines.size(), 1u);
    EXPECT_EQ(atLimit.lines[0], std::string(limit, 'x') + "y");

    // Beyond it the first 16384 bytes go out at once; the rest of that read is gone.
    auto beyond = feedAll({std::string(limit, 'x') + std::string(3000, 'z'), "tail\n"});
    ASSERT_EQ(beyond.lines.size(), 2u);
    EXPECT_EQ(beyond.lines[0], std::string(limit, 'x'));
    EXPECT_EQ(beyond.lines[1], "tail");

    // A line completed within one read is not cut.
    auto whole = feedAll({std::string(20000, 'w') + "\n"});
    ASSERT_EQ(whole.lines.size(), 1u);
    EXPECT_EQ(whole.lines[0].size(), 20000u);
}

TEST(TelnetFeedLimits, UnendingSubnegotiationDoesNotSilenceTheStream) {
    // A stray IAC SB without its IAC SE would otherwise swallow everything after it.
    const auto out = feedAll({bytes({255, 250}) + std::string(20000, 'q'), "\r\nnach dem Müll\r\n"});
    ASSERT_FALSE(out.lines.empty());
    EXPECT_EQ(out.lines.back(), "nach dem Müll");
}

TEST(TelnetFeedLimits, UnendingSequenceSwallowsExactlyTheLimit) {
    // After IAC SB or ESC [ at most 16384 bytes vanish; the byte after them is text again. Filler
    // and the first text bytes hold no final byte of a control sequence, so only the limit ends it.
    const std::size_t limit = 16384;
    struct Case {
        const char* name;
        std::string opener;
        std::size_t filler;
        std::string expected;
    };
    const Case cases[] = {
        {"SubnegotiationAtLimit", bytes({255, 250}), limit, "0815 sichtbar"},
        {"SubnegotiationOneShort", bytes({255, 250}), limit - 1, "815 sichtbar"},
        {"ControlSequenceAtLimit", ESC + "[", limit, "0815 sichtbar"},
        {"ControlSequenceOneShort", ESC + "[", limit - 1, "815 sichtbar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cut into reads so the count carries across them.
        const std::string filler(c.filler, '1');
        const auto out = feedAll({c.opener + filler.substr(0, 5000), filler.substr(5000), "0815 sichtbar\n"});
        EXPECT_EQ(out.lines, std::vector<std::string>{c.expected});
    }
}

TEST(TelnetFeedLimits, LinesCarryTheArrivalTimeOfTheirRead) {
    const auto at = qv::Clock::WallTime(std::chrono::seconds(1'700'000'000));
    const auto out = feedAll({"eins\nzw"}, at);
    ASSERT_EQ(out.lines, std::vector<std::string>{"eins"});
    EXPECT_EQ(out.times[0], at);
}
