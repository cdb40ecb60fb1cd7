// The connection journal: rate limit, change counts, one-line texts, and the monitor feeding it.
#include <gtest/gtest.h>

#include "Quorvantis/meters/MeterJournal.h"
#include "MeterTestSupport.h"

namespace {

using qv::MeterJournal;
using Seconds = std::chrono::seconds;

}  // namespace

TEST(MeterJournal, AtMostOneLinePerTenSecondsWithTheChangesItStandsFor) {
    const auto t0 = qv::Clock::WallTime(Seconds(1'793'400'000));
    MeterJournal journal;
    const struct {
        int at;
        const char* note;  // nullptr: flush
        std::optional<std::string> line;
    } steps[] = {
        {0, "verbinde (127.0.0.1:15020 · Adr. 1)", "verbinde (127.0.0.1:15020 · Adr. 1)"},
        {1, "liefert Werte", std::nullopt},
        {2, "keine Werte – Zeitüberschreitung", std::nullopt},
        {3, "liefert Werte", std::nullopt},
        {5, nullptr, std::nullopt},
        {10, nullptr, "liefert Werte (3 Wechsel)"},
        {30, "liefert Werte", std::nullopt},
        {40, "getrennt", "getrennt"},
        {41, "verbinde", std::nullopt},
        {50, nullptr, "verbinde"},
        {51, nullptr, std::nullopt},
        // Changed back to the written text before the flush: still written, with its count.
        {52, "liefert Werte", std::nullopt},
        {53, "verbinde", std::nullopt},
        {60, nullptr, "verbinde (2 Wechsel)"},
    };
    for (const auto& step : steps) {
        const auto now = t0 + Seconds(step.at);
        const auto line = step.note ? journal.note(step.note, now) : journal.flush(now);
        EXPECT_EQ(line, step.line) << "t0+" << step.at;
    }
    EXPECT_FALSE(MeterJournal{}.note("", t0));  // the empty text equals a fresh journal's
}

TEST(MeterJournal, OneLineCleansAndCutsByVisibleCharacters) {
    const auto line = MeterJournal::oneLine("DC 2\nUV 1\t\x1b[31m\x07" + std::string(300, 'x'));
    EXPECT_EQ(line.rfind("DC 2 UV 1 [31m x", 0), 0u);
    EXPECT_EQ(line, "DC 2 UV 1 [31m " + std::string(199 - 15, 'x') + "…");

    const std::string exactly(200, 'a');
    EXPECT_EQ(MeterJournal::oneLine(exactly), exactly);
    EXPECT_EQ(MeterJournal::oneLine(exactly + "a"), std::string(199, 'a') + "…");
    // "e" with a combining accent is one character; the zero-width joiner (Cf) becomes a blank.
    std::string accented;
    for (int i = 0; i < 200; ++i) accented += "e\u0301";
    EXPECT_EQ(MeterJournal::oneLine(accented), accented);
    EXPECT_EQ(MeterJournal::oneLine("  A\u200d\u200dB\u00a0C  "), "A B\u00a0C");  // no-break space stays
}

class MonitorJournalTest : public qv::test::MeterFixture {};

TEST_F(MonitorJournalTest, StatusChangesBecomeJournalLinesFlushedAfterTenSeconds) {
    qv::Device d;
    d.kind = qv::ConnectionKind::demo;
    d.pollInterval = 1;
    auto monitor = qv::DeviceMonitor::make(d);
    monitor->start();
    ASSERT_TRUE(waitFor([&] { return monitor->status() == qv::MeterStatus::online(); }));
    EXPECT_EQ(monitor->journalLines(), std::deque<std::string>{"verbinde (" + d.connectionSummary() + ")"});
    loop.advance(Seconds(11));  // the pending "liefert Werte" is written by the flush
    EXPECT_EQ(monitor->journalLines().back(), "liefert Werte");
    monitor->stop();  // right after a line: waits for its 10 s
    EXPECT_EQ(monitor->journalLines().back(), "liefert Werte");
    loop.advance(Seconds(10));
    EXPECT_EQ(monitor->journalLines(),
              (std::deque<std::string>{"verbinde (" + d.connectionSummary() + ")", "liefert Werte", "getrennt"}));
}
