// The admin self-test as the server self-test runs it: every line passes, and the lines the suite
// promises are all there.
#include "core/admin/AdminSelfTest.h"

#include <gtest/gtest.h>

#include <vector>

TEST(AdminSelfTest, EveryCheckPasses) {
    std::vector<std::string> lines;
    std::vector<std::string> notes;
    qv::AdminSelfTest::run(
        [&](bool passed, const std::string& text) {
            lines.push_back((passed ? "OK   " : "FEHL ") + text);
            EXPECT_TRUE(passed) << text;
        },
        [&](const std::string& text) { notes.push_back(text); });
    EXPECT_EQ(lines.size(), 37u);
    // The root-helper groups are reported as missing, after every check, never as passed.
    EXPECT_EQ(notes, qv::AdminSelfTest::unavailableGroups());
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].rfind("Aufträge: nicht verfügbar", 0), 0u);
    EXPECT_EQ(lines[4], "OK   Konto: admin/pelor lokal → Pflicht zum Ändern");
    EXPECT_EQ(lines[8], "OK   Konto: 19 schwache Passwörter abgelehnt (Liste, Folgen, Tastatur, Wörter mit Ziffern)");
}
