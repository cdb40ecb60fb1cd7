// The server's other power-side settings and actions: profile file names that cannot leave the
// profile folder, the stored profile answered unchanged, and a client's push settings taken over.
#include "MeterTestSupport.h"

#include "Quorvantis/meters/PowerSettingsRemote.h"
#include "Quorvantis/notify/PushService.h"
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

}  // namespace
}  // namespace qv::test
