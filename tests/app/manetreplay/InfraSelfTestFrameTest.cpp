// The infrastructure suite's frame: unbuilt groups keep their slot with one "INFO " line and never
// pass, a failure in one group does not stop the later ones and turns the verdict, and the run's
// temporary folder exists for the groups and is gone afterwards.
#include "Quorvantis/selftests/InfraSelfTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace qv {
namespace {

TEST(InfraSelfTestFrame, GroupsRunInOrderAndOnlyFailuresTurnTheVerdict) {
    std::filesystem::path seen;
    const auto passing = [&](const InfraSelfTest::Check& check, const std::filesystem::path& folder) {
        seen = folder;
        check(std::filesystem::is_directory(folder), "Ordner da");
    };
    const auto failing = [](const InfraSelfTest::Check& check, const std::filesystem::path&) {
        check(false, "kaputt");
        check(true, "danach weiter");
    };
    struct Case {
        const char* name;
        std::vector<InfraSelfTest::Group> groups;
        bool verdict;
        std::string printed;
    };
    const Case cases[] = {
        {"unbuilt and passing", {{"Alpha", {}}, {"Beta", passing}}, true,
         "INFO Alpha: in diesem Build noch nicht enthalten, nicht geprüft\nOK   Ordner da\nALLES OK\n"},
        {"failure in the middle", {{"Beta", failing}, {"Gamma", {}}, {"Delta", passing}}, false,
         "FEHL kaputt\nOK   danach weiter\nINFO Gamma: in diesem Build noch nicht enthalten, nicht geprüft\n"
         "OK   Ordner da\nFEHLER\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(InfraSelfTest::run(out, c.groups), c.verdict) << c.name;
        EXPECT_EQ(out.str(), c.printed) << c.name;
        EXPECT_EQ(seen.filename().string().rfind("qv-selftest-", 0), 0u) << c.name;
        EXPECT_FALSE(std::filesystem::exists(seen)) << c.name;
    }
}

TEST(InfraSelfTestFrame, EveryGroupHasItsFixedSlot) {
    const auto groups = InfraSelfTest::groups();
    ASSERT_EQ(groups.size(), 19u);
    EXPECT_EQ(groups[17].title, "Web-Adressen der Lichtnetz-Nodes");
    EXPECT_TRUE(groups[17].run);
    EXPECT_EQ(groups[18].title, "Switch-Port-Discards");
    EXPECT_TRUE(groups[18].run);
}

}  // namespace
}  // namespace qv
