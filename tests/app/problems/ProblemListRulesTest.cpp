// The problem list page's rules: filter labels and matches, visible entries, batch candidates,
// the caption line and the acknowledgement sheet's texts.
#include "Quorvantis/problems/ProblemListRules.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

UnifiedProblem entry(std::string id, UnifiedProblem::Area area, bool acknowledged, bool routed) {
    UnifiedProblem p;
    p.id = std::move(id);
    p.area = area;
    p.severity = NetSeverity::warning;
    p.source = "Quelle";
    p.text = "Text";
    p.acknowledged = acknowledged;
    if (routed) p.ack = UnifiedProblem::NetAck{p.id};
    return p;
}

std::vector<std::string> ids(const std::vector<UnifiedProblem>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.id);
    return out;
}

TEST(ProblemListRules, FilterLabelsVisibleEntriesAndBatchCandidates) {
    using A = UnifiedProblem::Area;
    const std::vector<UnifiedProblem> list = {
        entry("p1", A::power, false, true), entry("p2", A::power, false, false), entry("l1", A::lighting, false, true),
        entry("p3", A::power, true, true),  entry("n1", A::network, false, true),
    };
    struct Case {
        std::string option, label;
        std::vector<std::string> shownWithAcked, shownWithoutAcked, batch;
    };
    const std::vector<Case> cases = {
        {"Alle", "Alle (5)", {"p1", "p2", "l1", "p3", "n1"}, {"p1", "p2", "l1", "n1"}, {"p1", "l1", "n1"}},
        {"Strom", "Strom (3)", {"p1", "p2", "p3"}, {"p1", "p2"}, {"p1"}},
        {"Licht", "Licht (1)", {"l1"}, {"l1"}, {"l1"}},
        {"Dienste", "Dienste", {}, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProblemListRules::pickerLabel(list, c.option), c.label);
        EXPECT_EQ(ids(ProblemListRules::visible(list, c.option, true)), c.shownWithAcked) << c.option;
        EXPECT_EQ(ids(ProblemListRules::visible(list, c.option, false)), c.shownWithoutAcked) << c.option;
        EXPECT_EQ(ids(ProblemListRules::batchCandidates(list, c.option)), c.batch) << c.option;
    }
    EXPECT_FALSE(ProblemListRules::offersBatch(ProblemListRules::batchCandidates(list, "Strom")));
    EXPECT_TRUE(ProblemListRules::offersBatch(ProblemListRules::batchCandidates(list, "Alle")));
    EXPECT_FALSE(ProblemListRules::canAcknowledge(list[1]));  // no route
    EXPECT_FALSE(ProblemListRules::canAcknowledge(list[3]));  // already acknowledged
}

TEST(ProblemListRules, CaptionLeavesEmptyPartsOut) {
    auto p = entry("x", UnifiedProblem::Area::services, false, true);
    EXPECT_EQ(ProblemListRules::caption(p), "Dienste · Quelle");
    p.source.clear();
    p.acknowledged = true;
    EXPECT_EQ(ProblemListRules::caption(p), "Dienste · bestätigt");
    p.ackNote = "Kabel getauscht";
    std::tm tm{};
    tm.tm_year = 125, tm.tm_mon = 2, tm.tm_mday = 1, tm.tm_hour = 9, tm.tm_min = 5, tm.tm_isdst = -1;
    p.since = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    EXPECT_EQ(ProblemListRules::caption(p), "Dienste · seit 09:05 · bestätigt: Kabel getauscht");
}

TEST(ProblemListRules, SheetTexts) {
    std::vector<UnifiedProblem> batch(9, entry("x", UnifiedProblem::Area::power, false, true));
    EXPECT_EQ(ProblemListRules::sheetTitle(1), "Problem bestätigen");
    EXPECT_EQ(ProblemListRules::sheetTitle(9), "9 Probleme bestätigen");
    EXPECT_EQ(ProblemListRules::sheetLines(batch).size(), 6u);
    EXPECT_EQ(ProblemListRules::sheetLines(batch)[0], "• Quelle: Text");
    EXPECT_EQ(ProblemListRules::sheetMore(9), "… und 3 weitere");
    EXPECT_EQ(ProblemListRules::sheetMore(6), std::nullopt);
}

}  // namespace
}  // namespace qv
