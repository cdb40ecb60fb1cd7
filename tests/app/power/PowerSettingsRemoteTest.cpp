// The server's other power-side settings and actions: profile file names that cannot leave the
// profile folder, the stored profile answered unchanged, and a client's push settings taken over.
#include "app/meters/MeterTestSupport.h"

#include "Quorvantis/power/PowerSettingsRemote.h"
#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/notify/ShowMode.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "platform/AtomicFile.h"

namespace qv::test {
namespace {

class PowerSettingsRemoteTest : public MeterFixture {
protected:
    void SetUp() override {
        MeterFixture::SetUp();
        RemoteActions::handlers().clear();
        RemoteConfig::appliers().clear();
        registerPowerSettingsRemote();
    }
    void TearDown() override {
        RemoteActions::handlers().clear();
        RemoteConfig::appliers().clear();
        MeterFixture::TearDown();
    }
    static std::string call(const std::string& name, const std::string& payload) {
        std::string result = "keine Antwort";
        RemoteActions::handle(name, payload, [&](std::optional<std::string> bytes, std::exception_ptr error) {
            result = actionAnswerText(bytes, error);
        });
        return result;
    }
    static std::string profile(const std::string& file) { return nlohmann::json{{"file", file}}.dump(); }
};

TEST_F(PowerSettingsRemoteTest, ProfileNamesStayInsideTheProfileFolder) {
    writeFileAtomically(data / "Showprofile" / "Tour.qvshow", R"({"name":"Tour"})");
    writeFileAtomically(data / "geheim.qvshow", "nicht für Clients");
    writeFileAtomically(data / "Showprofile" / "notiz.txt", "kein Profil");
    EXPECT_EQ(call("profiles.get", profile("Tour.qvshow")), R"({"name":"Tour"})") << "the file's bytes, unchanged";

    for (const char* name : {"../geheim.qvshow", "..qvshow", "a/../../geheim.qvshow", "/etc/passwd.qvshow",
                             "..\\geheim.qvshow", "notiz.txt", ".qvshow", "", "Tour.qvshow\n"}) {
        EXPECT_EQ(call("profiles.get", profile(name)), "Fehler: Aktion nicht erlaubt") << name;
        EXPECT_EQ(call("profiles.delete", profile(name)), "Fehler: Aktion nicht erlaubt") << name;
    }
    EXPECT_TRUE(std::filesystem::exists(data / "geheim.qvshow"));
    EXPECT_TRUE(std::filesystem::exists(data / "Showprofile" / "notiz.txt"));

    EXPECT_EQ(call("profiles.get", profile("Fehlt.qvshow")).rfind("Fehler: Datei Fehlt.qvshow konnte nicht gelesen werden", 0), 0u);
    EXPECT_EQ(call("profiles.get", "{}"), "Fehler: Showprofil: „file“ fehlt oder passt nicht")
        << "a body without a file name is a reading error";
    EXPECT_EQ(call("profiles.delete", profile("Fehlt.qvshow")), R"({"ok":true})");
    EXPECT_EQ(call("profiles.delete", profile("Tour.qvshow")), R"({"ok":true})");
    EXPECT_FALSE(std::filesystem::exists(data / "Showprofile" / "Tour.qvshow"));
}

TEST_F(PowerSettingsRemoteTest, WrittenSettingsAreTakenOverAtOnce) {
    EXPECT_TRUE(RemoteConfig::applied("patch.powerByType")) << "read at each use: nothing to reload";
    ASSERT_FALSE(PushService::shared().config().enabled);
    PushConfig written;
    written.enabled = true;
    written.webPushOn = false;
    UserDefaults::standard().setData(PushConfig::defaultsKey, [&] {
        const auto text = written.encode().dump();
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    EXPECT_TRUE(RemoteConfig::applied(PushConfig::defaultsKey));
    EXPECT_TRUE(PushService::shared().config().enabled);
    EXPECT_FALSE(PushService::shared().config().webPushOn);
    UserDefaults::standard().remove(PushConfig::defaultsKey);
    PushService::shared().reload();  // the shared service back to the defaults for later tests
}

TEST_F(PowerSettingsRemoteTest, ShowModeStartsForTheLimitedHoursAndStops) {
    auto& show = ShowMode::shared();
    struct Case {
        std::string body;
        double hours;
    };
    for (const auto& c : std::vector<Case>{{R"({"hours":2})", 2}, {R"({"hours":30})", 24}, {R"({"hours":-1})", 0}}) {
        show.start(1);
        ASSERT_TRUE(show.hold("vorher", "", NoticeLevel::info));
        EXPECT_EQ(call("show.start", c.body), R"({"ok":true})") << c.body;
        ASSERT_TRUE(show.until() && show.since()) << c.body;
        EXPECT_EQ(*show.since(), fake.now());
        EXPECT_DOUBLE_EQ(toUnixSeconds(*show.until()) - toUnixSeconds(fake.now()), c.hours * 3600) << c.body;
        EXPECT_TRUE(show.held().empty()) << c.body;
    }
    EXPECT_EQ(call("show.start", "{}"), "Fehler: Showmodus: „hours“ fehlt oder passt nicht");
    EXPECT_EQ(call("show.stop", ""), R"({"ok":true})") << "the body is not read";
    EXPECT_FALSE(show.until());
    EXPECT_FALSE(show.since());
}

}  // namespace
}  // namespace qv::test
