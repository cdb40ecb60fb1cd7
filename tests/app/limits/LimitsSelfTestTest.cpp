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
    const std::vector<std::string> families = {
        "Grenzwerte last: gleich wie 1.3.0 – 0.0:ok 80.0:warn 100.0:bad",
        "Grenzwerte spannung: gleich wie 1.3.0 – 0.0:bad 207.0:warn 216.3:ok 243.8:warn 253.1:bad",
        "Grenzwerte frequenz: gleich wie 1.3.0 – 45.0:bad 49.5:warn 49.81:ok 50.2:warn 50.51:bad",
        "Grenzwerte rcm: gleich wie 1.3.0 – 0.0:ok 0.015:warn 0.021:bad",
        "Grenzwerte schieflast: gleich wie 1.3.0 – 0.0:ok 30.1:warn",
        "Grenzwerte sternpunkt: gleich wie 1.3.0 – 0.0:ok 3.0:warn 5.0:bad",
        "Grenzwerte cosphi: gleich wie 1.3.0 – 0.0:warn 0.9:ok",
        "Grenzwerte neutral: gleich wie 1.3.0 – 7218 Zeilen",
        "Grenzwerte dcn: gleich wie 1.3.0 – 442 Zeilen",
        "Grenzwerte usv: gleich wie 1.3.0 – 48 Zeilen",
        "Grenzwerte kennzahlen: gleich wie 1.3.0 – 927 Zeilen",
        "Grenzwerte alarmvorlagen: gleich wie 1.3.0 – 23 Zeilen",
    };
    for (std::size_t i = 0; i < families.size(); ++i) EXPECT_EQ(lines[1 + i].text, families[i]);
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
    // The families recorded for release 1.3.0, as the table is pasted into the frozen list.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              R"(        "last": ("3589259ca4383ada79ecf1c644039d350d3bb738fd32e957b31485ba844ae443", "0.0:ok 80.0:warn 100.0:bad"),
        "spannung": ("d416212f80fa126d72339e1330861ccd55a3b5b898cd3aba26ef4c1b7deae78c", "0.0:bad 207.0:warn 216.3:ok 243.8:warn 253.1:bad"),
        "frequenz": ("c1c7ef9edd1eddb642cb951828598c085410bc18a39f3e1502d96a9062d1aa68", "45.0:bad 49.5:warn 49.81:ok 50.2:warn 50.51:bad"),
        "rcm": ("38fc1812fdf6c8444b66654929896aa84515df24fc6dde2c024e507b0f8ab03c", "0.0:ok 0.015:warn 0.021:bad"),
        "schieflast": ("63ba4f5560f38f402b3452df4671d1cf477deb754645e7bf7995fec47d229085", "0.0:ok 30.1:warn"),
        "sternpunkt": ("d082c6f23c4b343ffcbd61cc5036aa3f69a33379849a387ca10b2514e56c17c5", "0.0:ok 3.0:warn 5.0:bad"),
        "cosphi": ("5ba84bc8beb9f6a3e4fd5f08d5cd11a9d5721635443d7a02667c61f54cd09eac", "0.0:warn 0.9:ok"),
        "neutral": ("484080a662180d0548fa133e6cab5546843f15bcd2e7249b3568290cf2b929a2", "7218 Zeilen"),
        "dcn": ("2c1a0960ade0d4f64cc061dc3d6868171eb851d22c7711d796510fc0358e7dbc", "442 Zeilen"),
        "usv": ("bb1313503c24c7d393c87eb53bc39ec07a50ab6516d135eff6caab23dcbdbbcf", "48 Zeilen"),
        "kennzahlen": ("44cea4250b3d39e68de1237c47561623214a77f7781eb27f95209068ec8c5e30", "927 Zeilen"),
        "alarmvorlagen": ("f6c3521fcbca39c8ffe5d51061d07260664cc5bdc720c44c87ca63752a6066a4", "23 Zeilen"),
)");
}

}  // namespace
}  // namespace qv
