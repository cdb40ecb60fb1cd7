// The limits self-test run in this process: its checks, its restoring and its environment switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "FamilyReference.h"
#include "Quorvantis/limits/LimitsSelfTest.h"
#include "core/foundation/EnvGuard.h"
#include "core/limits/Limits.h"
#include "platform/TempFolder.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
const std::string key(LimitSettings::key);

struct Line {
    bool passed;
    std::string text;
};

class LimitsSelfTestRun : public ::testing::Test {
protected:
    test::EnvGuard env{{"QUORVANTIS_LIMITS_QUELLE", "QUORVANTIS_LIMITS_AUSGABE", "QUORVANTIS_LIMITS_ZEIGEN"}};

    LimitsSelfTestRun() {
        ::unsetenv("QUORVANTIS_LIMITS_QUELLE");
        ::unsetenv("QUORVANTIS_LIMITS_AUSGABE");
        ::unsetenv("QUORVANTIS_LIMITS_ZEIGEN");
        UserDefaults::standard().remove(key);
        Limits::reload();
    }
    ~LimitsSelfTestRun() override {
        UserDefaults::standard().remove(key);
        Limits::reload();
    }

    static std::vector<Line> run() {
        std::vector<Line> lines;
        LimitsSelfTest::run([&](bool passed, const std::string& text) { lines.push_back({passed, text}); });
        return lines;
    }
    static void store(const std::string& text) {
        UserDefaults::standard().setData(key, UserDefaults::Bytes(text.begin(), text.end()));
        Limits::reload();
    }
};

TEST_F(LimitsSelfTestRun, DefaultSettingsPassAll23Checks) {
    const auto lines = run();
    ASSERT_EQ(lines.size(), 23u);
    for (const auto& l : lines) EXPECT_TRUE(l.passed) << l.text;
    EXPECT_EQ(lines[0].text, "Grenzwerte: 12 Familien eingefroren (12 hinterlegt)");
    EXPECT_EQ(lines[1].text, "Grenzwerte last: gleich wie 1.3.0 – 0.0:ok 80.0:warn 100.0:bad");
    EXPECT_EQ(lines[8].text, "Grenzwerte neutral: gleich wie 1.3.0 – 7218 Zeilen");
    EXPECT_EQ(lines[13].text, "Alarm-Vorlagen: Menütexte mit dem Standardsatz wie bisher");
    EXPECT_EQ(lines[15].text, "Alarm-Vorlagen aus limits.v1: Überspannung L-N > 248,4 V (+8 %) · Frequenz außerhalb "
                              "49,6 … 50,4 Hz · Differenzstrom (RCM) > 100 mA");
    EXPECT_EQ(lines[18].text, "Protokollhinweis je verworfenem Wert (7)");
    EXPECT_EQ(lines[22].text,
              "Vorlagen nach außen gerundet: 249,159 → 249,2 V, 210,841 → 210,8 V, 50,333 → 50,34 Hz, 49,667 → 49,66 Hz");
}

TEST_F(LimitsSelfTestRun, AStoredSetThatDiffersFailsTheFamiliesItTouchesAndIsPutBack) {
    const std::string stored = R"({"global":{"loadWarn":70},"sites":{},"powerAlarms":false})";
    store(stored);
    int reports = 0;
    {
        ScopedLimitReport count([&](const std::vector<std::string>&) { ++reports; });
        const auto lines = run();
        ASSERT_EQ(lines.size(), 23u);
        EXPECT_FALSE(lines[1].passed);
        EXPECT_EQ(lines[1].text, "Grenzwerte last: gleich wie 1.3.0 – 0.0:ok 70.0:warn 100.0:bad (eingefroren: 0.0:ok "
                                 "80.0:warn 100.0:bad)");
        for (size_t i = 2; i < lines.size(); ++i) EXPECT_TRUE(lines[i].passed) << lines[i].text;
        EXPECT_EQ(reports, 0);  // the suite's own refused values went to its collector
    }
    const auto data = UserDefaults::standard().data(key);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), stored);
    EXPECT_EQ(Limits::settings().global.loadWarn, 70);
    EXPECT_FALSE(Limits::settings().powerAlarms);
}

TEST_F(LimitsSelfTestRun, LimitSetModeIgnoresTheStoredSetForTheSweeps) {
    store(R"({"global":{"loadWarn":70}})");
    ::setenv("QUORVANTIS_LIMITS_QUELLE", "limits", 1);
    for (const auto& l : run()) EXPECT_TRUE(l.passed) << l.text;
}

TEST_F(LimitsSelfTestRun, OnlyTheExactWordSelectsLimitSetMode) {
    for (const char* value : {"Limits", "limits ", "", "1"}) {
        ::setenv("QUORVANTIS_LIMITS_QUELLE", value, 1);
        EXPECT_FALSE(LimitsSelfTest::useLimitsFromEnvironment()) << value;
    }
    ::setenv("QUORVANTIS_LIMITS_QUELLE", "limits", 1);
    EXPECT_TRUE(LimitsSelfTest::useLimitsFromEnvironment());
}

TEST_F(LimitsSelfTestRun, NoStoredSettingsStayNone) {
    run();
    EXPECT_FALSE(UserDefaults::standard().get(key));
}

TEST_F(LimitsSelfTestRun, StoredValueOfAnotherTypeComesBackUnchanged) {
    UserDefaults::standard().set(key, "kein JSON, aber vom Nutzer");
    run();
    EXPECT_EQ(UserDefaults::standard().get(key), nlohmann::json("kein JSON, aber vom Nutzer"));
}

TEST_F(LimitsSelfTestRun, OutputFolderGetsOneFilePerFamily) {
    test::TempFolder temp;
    const fs::path folder = temp / "tief/unten";
    ::setenv("QUORVANTIS_LIMITS_AUSGABE", folder.c_str(), 1);
    run();
    for (const auto& family : test::referenceFamilies()) {
        std::ifstream in(folder / (family.name + ".txt"), std::ios::binary);
        ASSERT_TRUE(in) << family.name;
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string expected;
        for (const auto& l : family.lines) expected += l + "\n";
        EXPECT_EQ(content, expected) << family.name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 12);
}

TEST_F(LimitsSelfTestRun, AnOutputFolderThatCannotBeMadeChangesNoCheck) {
    test::TempFolder temp;
    { std::ofstream(temp / "datei") << "x"; }
    ::setenv("QUORVANTIS_LIMITS_AUSGABE", (temp / "datei" / "ordner").c_str(), 1);
    const auto lines = run();
    ASSERT_EQ(lines.size(), 23u);
    for (const auto& l : lines) EXPECT_TRUE(l.passed) << l.text;
}

TEST_F(LimitsSelfTestRun, TableIsPrintedOnlyForExactlyOne) {
    for (const char* value : {"true", "yes", "2", ""}) {
        ::setenv("QUORVANTIS_LIMITS_ZEIGEN", value, 1);
        testing::internal::CaptureStdout();
        run();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << value;
    }
    ::setenv("QUORVANTIS_LIMITS_ZEIGEN", "1", 1);
    testing::internal::CaptureStdout();
    run();
    const std::string out = testing::internal::GetCapturedStdout();
    const auto& frozen = LimitsSelfTest::frozen();
    std::string expected;
    for (const auto& family : test::referenceFamilies()) {
        const auto& entry = frozen.at(family.name);
        expected += "        \"" + family.name + "\": (\"" + entry.digest + "\", \"" + entry.summary + "\"),\n";
    }
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace qv
