// Two groups of the infrastructure suite against the real parsers, adapter rules and health engine:
// every check passes, and the session checks that depend on raise delays fail when no time passes
// (so they really look at the problems the engine raises, not at a fixed answer).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Quorvantis/health/HealthDryRun.h"
#include "Quorvantis/selftests/ConsoleSessionChecks.h"
#include "Quorvantis/selftests/InfraSelfTest.h"
#include "Quorvantis/selftests/ReaderAdapterChecks.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"

namespace qv {
namespace {

struct InfraGroupLine {
    bool ok;
    std::string text;
};

std::vector<std::string> infraGroupFailures(const std::vector<InfraGroupLine>& lines) {
    std::vector<std::string> failed;
    for (const auto& line : lines)
        if (!line.ok) failed.push_back(line.text);
    return failed;
}

TEST(InfraGroups, ReaderAndAdapterChecksAllPass) {
    std::vector<InfraGroupLine> lines;
    ReaderAdapterChecks::run([&](bool ok, const std::string& text) { lines.push_back({ok, text}); });
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(infraGroupFailures(lines), std::vector<std::string>{});
    EXPECT_EQ(lines[4].text, "Anzeigename ohne eigenen Namen: VLAN 30 · ohne Träger-Adapter");
}

TEST(InfraGroups, BothGroupsSitInTheirSlots) {
    const auto groups = InfraSelfTest::groups();
    ASSERT_EQ(groups.size(), 19u);
    EXPECT_EQ(groups[10].title, "Funkempfänger, VLANs, Adapternamen, Subnetz-Warnungen, USV-Alarme, Modbus");
    EXPECT_TRUE(groups[10].run);
    EXPECT_EQ(groups[15].title, "Pult-Sessions: Synchronität und Kollisionen");
    EXPECT_TRUE(groups[15].run);
}

class ConsoleSessionGroup : public ::testing::Test {
protected:
    FakeClock fake;
    ScopedClock useClock{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    HealthDryRun quiet;
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv-session-group-" + std::to_string(::getpid()));

    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

TEST_F(ConsoleSessionGroup, PassesWhenTheMainLoopRunsAndCatchesMissingDelays) {
    std::vector<InfraGroupLine> waited;
    ConsoleSessionChecks::run([&](bool ok, const std::string& text) { waited.push_back({ok, text}); }, folder);
    ASSERT_EQ(waited.size(), 9u);
    EXPECT_EQ(infraGroupFailures(waited), std::vector<std::string>{});

    std::vector<InfraGroupLine> hurried;
    ConsoleSessionChecks::run([&](bool ok, const std::string& text) { hurried.push_back({ok, text}); }, folder,
                              [](double) {});
    const std::vector<std::string> expected{"Master-Übernahme durch Backup → Hoch",
                                            "Kollision wird als Problem (Hoch) gemeldet"};
    EXPECT_EQ(infraGroupFailures(hurried), expected);
}

}  // namespace
}  // namespace qv
