// The real desktop program's snapshot run of every page: no page that is built points a technician at
// a page or settings tab that is still a placeholder ("„…“ ist in dieser Version noch nicht
// verfügbar."), neither by a path such as "System → Simulatoren" nor by quoting its name.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

const std::string placeholderTail = "“ ist in dieser Version noch nicht verfügbar.";
const std::string settingsPrefix = "Einstellungen: ";

// The snapshot texts of one run by their title (first line), without the title line.
std::map<std::string, std::string> snapshotTexts(const fs::path& shots) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(shots)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const auto all = text.str();
        const auto end = all.find('\n');
        out[all.substr(0, end)] = end == std::string::npos ? std::string() : all.substr(end + 1);
    }
    return out;
}

// A page that is nothing but its placeholder line.
bool isPlaceholder(const std::string& title, const std::string& text) {
    const auto name = title.rfind(settingsPrefix, 0) == 0 ? title.substr(settingsPrefix.size()) : title;
    return text == "„" + name + placeholderTail + "\n";
}

// The lines of a page without the lines of placeholders embedded in it.
std::string withoutPlaceholderLines(const std::string& text) {
    std::istringstream lines(text);
    std::string line, out;
    while (std::getline(lines, line))
        if (line.find(placeholderTail) == std::string::npos) out += line + "\n";
    return out;
}

}  // namespace

TEST(PlaceholderLinks, NoBuiltPageLeadsToAPlaceholder) {
    // No meter: the power area shows its empty state with its hints. The offscreen platform draws
    // the windows; a display name makes the program the desktop program.
    ProgramHome home;
    const fs::path shots = home.root() / "bilder";
    ProgramProcess program(home, {"DISPLAY=:0", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen",
                                  "QUORVANTIS_SNAPSHOTS=" + shots.string(), "QUORVANTIS_SNAPSHOT_DELAY=1"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(shots / "fertig"); }, 90s)) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 3s), std::optional<int>(0)) << program.output();

    const auto texts = snapshotTexts(shots);
    std::set<std::string> areas, tabs;  // placeholders: sidebar pages and settings tabs
    for (const auto& [title, text] : texts) {
        if (!isPlaceholder(title, text)) continue;
        if (title.rfind(settingsPrefix, 0) == 0) tabs.insert(title.substr(settingsPrefix.size()));
        else areas.insert(title);
    }
    // The run reaches placeholders of both kinds, or the check below would prove nothing.
    ASSERT_TRUE(areas.count("Licht") && areas.count("Simulatoren")) << program.output();
    ASSERT_TRUE(tabs.count("Push")) << program.output();
    ASSERT_TRUE(texts.count("Strom") && texts.count("Probleme") && texts.count("Einstellungen: Web-App"));

    std::size_t built = 0;
    for (const auto& [title, text] : texts) {
        if (isPlaceholder(title, text)) continue;
        ++built;
        const auto shown = withoutPlaceholderLines(text);
        const auto pointsAt = [&](const std::string& pointer) {
            EXPECT_EQ(shown.find(pointer), std::string::npos) << "„" << title << "“ points at a placeholder with "
                                                              << pointer << "\n" << shown;
        };
        for (const auto& area : areas)
            for (const auto& pointer : {"→ " + area, area + " →", "„" + area + "“"}) pointsAt(pointer);
        for (const auto& tab : tabs)
            for (const auto& pointer : {"Einstellungen → " + tab, "„" + tab + "“", "Tab " + tab}) pointsAt(pointer);
    }
    EXPECT_GE(built, 5u);
    // The problem list's footer keeps its double-click hint but no longer names the network area.
    EXPECT_NE(texts.at("Probleme").find("Doppelklick öffnet den Bereich"), std::string::npos) << texts.at("Probleme");
    EXPECT_NE(texts.at("Strom").find("Noch keine Stromquellen"), std::string::npos) << texts.at("Strom");
}
