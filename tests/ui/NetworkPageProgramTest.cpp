// The real desktop program shows the network page: its snapshot run opens every sidebar entry,
// and the page of "Netzwerk" carries the header and the tab row of a fresh installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

// The lines of the snapshot whose first line (its title) is `title`, without that line.
std::optional<std::vector<std::string>> snapshotLines(const fs::path& shots, const std::string& title) {
    for (const auto& entry : fs::directory_iterator(shots)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        std::string line;
        if (!std::getline(in, line) || line != title) continue;
        std::vector<std::string> out;
        while (std::getline(in, line)) out.push_back(line);
        return out;
    }
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

}  // namespace

TEST(NetworkPageProgram, ShowsTheHeaderAndTheTabRow) {
    ProgramHome home;
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=:0", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=1"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();

    const auto lines = snapshotLines(shots, "Netzwerk");
    ASSERT_TRUE(lines) << program.output();
    const std::vector<std::string> tabs = {"Übersicht", "Verlauf & Auslöser", "Geräte",
                                           "Infrastruktur", "Dienste", "Ereignisse"};
    // The tab row, in order and nothing between its buttons.
    auto first = std::find(lines->begin(), lines->end(), tabs.front());
    ASSERT_NE(first, lines->end()) << joined(*lines);
    ASSERT_GE(static_cast<std::size_t>(lines->end() - first), tabs.size()) << joined(*lines);
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(tabs.size())), tabs) << joined(*lines);
    // The header of a monitor that does not run yet.
    for (const char* text : {"Überwachung aus", "Gerät", "Überwachen"})
        EXPECT_NE(std::find(lines->begin(), lines->end(), text), lines->end()) << text << "\n" << joined(*lines);
}
