// The problem list page's rules: filter labels and matches, visible entries, batch candidates,
// the page "Öffnen" leads to, the caption line and the acknowledgement sheet's texts.
#include "Quorvantis/problems/ProblemListRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/ModernPage.h"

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

// "Öffnen" follows the entry, not a fixed area: a power problem opens its meter, never the network area.
TEST(ProblemListRules, OpenTargetIsTheSelectedOrFirstEntrysPage) {
    const std::string meterID = "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8";
    auto power = entry("power", UnifiedProblem::Area::power, false, true);
    power.page = ModernPage::meter(meterID);
    auto unassigned = entry("board", UnifiedProblem::Area::power, false, false);
    unassigned.page = ModernPage::Case::power;
    auto net = entry("net", UnifiedProblem::Area::network, false, true);
    net.page = ModernPage::Case::network;
    const struct {
        const char* what;
        std::vector<UnifiedProblem> shown;
        std::optional<std::size_t> selected;
        std::optional<ModernPage> expected;
    } cases[] = {
        {"empty list", {}, std::nullopt, std::nullopt},
        {"power first, none selected", {power, net}, std::nullopt, ModernPage::meter(meterID)},
        {"power selected below a network entry", {net, power}, std::size_t{1}, ModernPage::meter(meterID)},
        {"power without a meter", {unassigned}, std::nullopt, ModernPage(ModernPage::Case::power)},
        {"network selected", {power, net}, std::size_t{1}, ModernPage(ModernPage::Case::network)},
        {"selection past the end", {power}, std::size_t{3}, ModernPage::meter(meterID)},
    };
    for (const auto& c : cases) {
        const auto target = ProblemListRules::openTarget(c.shown, c.selected);
        EXPECT_EQ(target.has_value(), c.expected.has_value()) << c.what;
        if (target && c.expected) {
            EXPECT_EQ(*target, *c.expected) << c.what;
        }
    }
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
