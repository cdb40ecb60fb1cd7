// The real desktop program's snapshot run of every page: no page that is built points a technician at
// a page or settings tab that is still a placeholder ("„…“ ist in dieser Version noch nicht
// verfügbar."), neither by a path such as "System → Simulatoren" nor by quoting its name.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "support/SnapshotRun.h"

namespace {

const std::string placeholderTail = "“ ist in dieser Version noch nicht verfügbar.";
const std::string settingsPrefix = "Einstellungen: ";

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
    const qvtest::SnapshotRun run;
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, std::optional<int>(0)) << run.output;
    const auto& texts = run.texts;
    std::set<std::string> areas, tabs;  // placeholders: sidebar pages and settings tabs
    for (const auto& [title, text] : texts) {
        if (!isPlaceholder(title, text)) continue;
        if (title.rfind(settingsPrefix, 0) == 0) tabs.insert(title.substr(settingsPrefix.size()));
        else areas.insert(title);
    }
    // The run reaches placeholders of both kinds, or the check below would prove nothing.
    ASSERT_TRUE(areas.count("Showprofile") && areas.count("Simulatoren")) << run.output;
    ASSERT_TRUE(tabs.count("Push")) << run.output;
    ASSERT_TRUE(texts.count("Strom") && texts.count("Probleme") && texts.count("Einstellungen: Web-App"));

    std::size_t built = 0;
    for (const auto& [title, text] : texts) {
        if (isPlaceholder(title, text)) continue;
        ++built;
        const auto shown = withoutPlaceholderLines(text);
        // A quoted name joined to a word by a hyphen ("„Licht“-Adapter") names a kind of that word,
        // not the page.
        const auto pointsAt = [&](const std::string& pointer) {
            auto at = shown.find(pointer);
            while (at != std::string::npos && pointer.rfind("„", 0) == 0 && shown.compare(at + pointer.size(), 1, "-") == 0)
                at = shown.find(pointer, at + pointer.size());
            EXPECT_EQ(at, std::string::npos) << "„" << title << "“ points at a placeholder with " << pointer << "\n"
                                             << shown;
        };
        for (const auto& area : areas)
            for (const auto& pointer : {"→ " + area, area + " →", "„" + area + "“"}) pointsAt(pointer);
        for (const auto& tab : tabs)
            for (const auto& pointer : {"Einstellungen → " + tab, "„" + tab + "“", "Tab " + tab}) pointsAt(pointer);
    }
    EXPECT_GE(built, 5u);
    // The problem list's footer keeps its double-click hint.
    EXPECT_NE(texts.at("Probleme").find("Doppelklick öffnet den Bereich"), std::string::npos) << texts.at("Probleme");
    EXPECT_NE(texts.at("Strom").find("Noch keine Stromquellen"), std::string::npos) << texts.at("Strom");
}

// The patch page's sheet for copying fixture types to a grandMA3 stick opens; on a machine without
// a USB stick it says so and copies nothing.
TEST(PlaceholderLinks, ThePatchPagesUSBSheetOpensWithoutAStick) {
    const qvtest::SnapshotRun run;
    ASSERT_TRUE(run.finished) << run.output;
    const auto sheet = run.texts.find("GDTF auf USB-Stick für grandMA3");
    ASSERT_NE(sheet, run.texts.end()) << run.output;
    EXPECT_NE(sheet->second.find("kein USB-Stick gefunden"), std::string::npos) << sheet->second;
    EXPECT_NE(run.texts.at("Patch").find("GDTF auf USB für MA3 …"), std::string::npos) << run.texts.at("Patch");
}
