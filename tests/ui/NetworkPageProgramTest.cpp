// The real desktop program shows the network page: its snapshot run opens every sidebar entry,
// and the page of "Netzwerk" carries the header and the tab row of a fresh installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/SnapshotRun.h"

TEST(NetworkPageProgram, ShowsTheHeaderAndTheTabRow) {
    const qvtest::SnapshotRun run;
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, std::optional<int>(0)) << run.output;
    ASSERT_TRUE(run.texts.count("Netzwerk")) << run.output;
    const auto& page = run.texts.at("Netzwerk");
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    // The tab row, in order, nothing between its buttons.
    const std::vector<std::string> tabs = {"Übersicht", "Verlauf & Auslöser", "Geräte",
                                           "Infrastruktur", "Dienste", "Ereignisse"};
    const auto first = std::find(lines.begin(), lines.end(), tabs.front());
    ASSERT_NE(first, lines.end()) << page;
    ASSERT_GE(static_cast<std::size_t>(lines.end() - first), tabs.size()) << page;
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(tabs.size())), tabs) << page;
    // The header of a monitor that does not run yet.
    for (const char* text : {"Überwachung aus", "Gerät", "Überwachen"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end()) << text << "\n" << page;
}
