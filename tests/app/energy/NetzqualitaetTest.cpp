// Mains quality against the four limits: shares on and off the bounds, the worst value, windows
// that do not count, and the overall verdict.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/energy/Netzqualitaet.h"

namespace {

using qv::Netzqualitaet;
using NQLevel = Netzqualitaet::Level;
using NQValues = std::map<std::int64_t, double>;

std::vector<qv::EnergyBucket> nqWindows(std::initializer_list<std::pair<int, NQValues>> groups, std::int64_t minutes = 10) {
    std::vector<qv::EnergyBucket> list;
    for (const auto& [count, values] : groups)
        for (int i = 0; i < count; ++i) list.push_back({0, minutes, values, std::nullopt});
    return list;
}

const Netzqualitaet::Criterion& nqCriterion(const Netzqualitaet::Report& report, const std::string& name) {
    for (const auto& c : report.criteria)
        if (c.name == name) return c;
    throw std::runtime_error("kein Kriterium " + name);
}

TEST(Netzqualitaet, SharesWorstValuesAndLevels) {
    struct Case {
        const char* what;
        std::vector<qv::EnergyBucket> buckets;
        const char* criterion;
        NQLevel level;
        double share;
        double worst;
    };
    const Case cases[] = {
        {"19 of 20 in the band", nqWindows({{19, {{19000, 230}}}, {1, {{19000, 206.9}}}}), "Spannung L-N", NQLevel::warn, 0.95, 206.9},
        {"equally far outliers: the earlier is the worst",
         nqWindows({{18, {{19000, 230}}}, {1, {{19000, 206.9}}}, {1, {{19000, 253.1}}}}), "Spannung L-N", NQLevel::bad, 0.9, 206.9},
        {"199 of 200 Hz", nqWindows({{199, {{19050, 50.0}}}, {1, {{19050, 49.49}}}}), "Frequenz", NQLevel::warn, 0.995, 49.49},
        {"198 of 200 Hz", nqWindows({{198, {{19050, 50.0}}}, {1, {{19050, 49.49}}}, {1, {{19050, 50.6}}}}), "Frequenz",
         NQLevel::bad, 0.99, 50.6},
        {"THD above", nqWindows({{10, {{19110, 8.01}, {90000, 2.01}}}}), "THD Spannung", NQLevel::bad, 0.0, 8.01},
        {"unbalance above", nqWindows({{10, {{19110, 8.01}, {90000, 2.01}}}}), "Unsymmetrie U2/U1", NQLevel::bad, 0.0, 2.01},
        {"bounds are inside", nqWindows({{10, {{19110, 8}, {90000, 2}}}, {10, {{19110, 0}, {90000, 0}}}}), "THD Spannung",
         NQLevel::ok, 1.0, 8},
    };
    for (const auto& c : cases) {
        const auto& found = nqCriterion(Netzqualitaet::evaluate("x", c.buckets), c.criterion);
        EXPECT_EQ(found.level, c.level) << c.what;
        EXPECT_EQ(found.share, c.share) << c.what;
        EXPECT_EQ(found.worst, c.worst) << c.what;
    }
    EXPECT_EQ(Netzqualitaet::text(NQLevel::warn), "erfüllt (einzelne Werte außerhalb)");
    EXPECT_EQ(Netzqualitaet::text(NQLevel::bad), "nicht erfüllt");
}

TEST(Netzqualitaet, WindowsAndValuesThatDoNotCount) {
    auto buckets = nqWindows({{1, {{19000, 150}}}}, 4);
    const auto good = nqWindows({{3, {{19000, 230}, {19002, 0}, {19004, 30}, {19050, std::nan("")}}}});
    buckets.insert(buckets.end(), good.begin(), good.end());
    const auto report = Netzqualitaet::evaluate("DC1", buckets);
    EXPECT_EQ(report.device, "DC1");
    EXPECT_EQ(report.windows, 3);
    const auto& voltage = nqCriterion(report, "Spannung L-N");
    EXPECT_EQ(voltage.count, 3);  // the short window, open phases and low values do not count
    EXPECT_EQ(voltage.level, NQLevel::ok);
    EXPECT_EQ(nqCriterion(report, "Frequenz").level, NQLevel::none);  // a value that is no number is not counted
    EXPECT_EQ(report.level(), NQLevel::ok);

    const auto nothing = Netzqualitaet::evaluate("x", {});
    EXPECT_EQ(nothing.windows, 0);
    ASSERT_EQ(nothing.criteria.size(), 4u);
    for (const auto& c : nothing.criteria) EXPECT_EQ(Netzqualitaet::text(c.level), "keine Werte");
    EXPECT_EQ(nothing.level(), NQLevel::none);
    EXPECT_EQ(Netzqualitaet::evaluate("x", nqWindows({{1, {{19110, 9}}}, {1, {{19000, 230}}}})).level(), NQLevel::bad);
    EXPECT_FALSE(Netzqualitaet::level("gut"));
    EXPECT_FALSE(nothing.toJSON()["criteria"][0].contains("share"));
}

}  // namespace
