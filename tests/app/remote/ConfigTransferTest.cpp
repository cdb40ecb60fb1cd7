// The configuration bundle: what travels, what never does (secrets, client flags, files behind
// symbolic links), and that an outside reader of property lists reads it.
#include "Quorvantis/remote/ConfigTransfer.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/remote/ConfigExportFile.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json dataOf(const json& record) {
    const std::string text = record.dump();
    return json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

class ConfigBundle : public ::testing::Test {
protected:
    fs::path data = AppFolders::data();
    fs::path target = fs::temp_directory_path() / ("qv-bundle-" + std::to_string(::getpid()) + ".qvconfig");
    std::vector<std::string> planted;

    ConfigBundle() {
        for (const auto& folder : ConfigTransfer::folders()) fs::remove_all(data / folder);
        clearSettings();
    }
    ~ConfigBundle() override {
        for (const auto& folder : ConfigTransfer::folders()) fs::remove_all(data / folder);
        fs::remove(target);
        clearSettings();
    }
    static void clearSettings() {
        auto& defaults = UserDefaults::standard();
        for (const auto& key : defaults.keys()) defaults.remove(key);
    }
    std::string secret(const std::string& name) {
        planted.push_back("GEHEIM-" + name + "-7f3a");
        return planted.back();
    }
    static std::string bytesOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(ConfigBundle, ExportCarriesConfigurationAndNoSecret) {
    auto& defaults = UserDefaults::standard();
    defaults.set("network.v1", dataOf({{"devices", json::array()}, {"community", "public"}}));
    defaults.set("devices.v1", dataOf({{"name", "Zähler"}}));
    defaults.set("sound.enabled", true);
    defaults.set("subtab.net", 2);
    // Secrets and client-only values that must stay behind.
    defaults.set("web.v1", dataOf({{"port", 8470}, {"pin", secret("pin")}}));
    defaults.set("web.vapid.private", secret("vapid"));
    defaults.set("web.push.subscriptions", secret("push"));
    defaults.set("push.v1", dataOf({{"ntfyServer", "ntfy.sh"}, {"ntfyToken", secret("ntfy")}}));
    defaults.set("alerts.v1", {{"telegramBotToken", secret("telegram")}, {"webhookSecret", secret("webhook")},
                               {"smtpPassword", secret("smtp")}, {"pushoverUserKey", secret("pushover")}});
    defaults.set("client.active", true);
    defaults.set("client.pairings.v1", secret("pairings"));
    defaults.set("server.address", secret("address"));
    Keychain::setText("quorvantis.client-token", "server-id:abc", secret("keychain"));

    fs::create_directories(data / "Patch" / "Bühne");
    std::ofstream(data / "Patch" / "patch.json") << R"({"fixtures":[]})";
    std::ofstream(data / "Patch" / "Bühne" / "links.json") << "[]";
    std::ofstream(data / "Patch" / ".DS_Store") << "x";
    std::ofstream(data / "device.key") << secret("devicekey");
    fs::create_symlink(data / "device.key", data / "Patch" / "schluessel.json");
    fs::create_directories(data / "GDTF");
    fs::create_directory_symlink(Keychain::root(), data / "GDTF" / "keychain");

    const auto counts = ConfigTransfer::exportTo(target);
    EXPECT_EQ(counts.files, 2u);

    const std::string bytes = bytesOf(target);
    ASSERT_FALSE(bytes.empty());
    for (const auto& s : planted) EXPECT_EQ(bytes.find(s), std::string::npos) << s << " steht in der Datei";

    const auto bundle = ConfigExportFile::read(target);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->format, "quorvantis-config-1");
    EXPECT_EQ(bundle->source, "Quorvantis dev (0)");
    EXPECT_TRUE(bundle->created);
    EXPECT_EQ(counts.settings, bundle->defaults.size());
    std::vector<std::string> keys;
    for (const auto& [key, value] : bundle->defaults.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"alerts.v1", "devices.v1", "network.v1", "web.v1"}));
    EXPECT_EQ(bundle->defaults["alerts.v1"], json::object());
    EXPECT_EQ(bundle->files, (std::map<std::string, std::string>{{"Patch/Bühne/links.json", "[]"},
                                                                 {"Patch/patch.json", R"({"fixtures":[]})"}}));

    // An outside reader of property lists reads the bundle as the dictionary it is.
    const fs::path xml = target.string() + ".xml";
    const int status = std::system(("plistutil -i '" + target.string() + "' -o '" + xml.string() + "' -f xml").c_str());
    ASSERT_EQ(status, 0);
    const std::string text = bytesOf(xml);
    fs::remove(xml);
    for (const char* expected : {"<key>format</key>", "<string>quorvantis-config-1</string>", "<key>created</key>",
                                 "<date>", "<key>defaults</key>", "<key>files</key>", "<key>Patch/patch.json</key>"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    Keychain::removeAll("quorvantis.client-token");
}

TEST_F(ConfigBundle, EmptyInstallationGivesEmptyBundleThatRoundTrips) {
    const auto counts = ConfigTransfer::exportTo(target);
    EXPECT_EQ(counts.files, 0u);
    const auto bundle = ConfigExportFile::read(target);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->files.empty());
    EXPECT_EQ(ConfigExportFile::parse(bundle->binary())->defaults, bundle->defaults);
}

TEST(ConfigTransferKeys, ExportTakesConfigurationKeysOnly) {
    const struct {
        const char* key;
        bool include, exportable;
    } cases[] = {
        {"network.v1", true, true},          {"devices.v1", true, true},
        {"sound.enabled", false, false},     {"subtab.x", false, false},
        {"NSWindow Frame main", false, false}, {"netHealth.knownAdapters.v2", false, false},
        {"web.sessions.v2", false, false},   {"client.active", true, false},
        {"server.address", true, false},     {"web.vapid", true, false},
        {"push.ntfy", true, false},          {"mqtt.password", true, false},
        {"telegram.botToken", true, false},  {"web.v1", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConfigTransfer::include(c.key), c.include) << c.key;
        EXPECT_EQ(ConfigTransfer::exportable(c.key), c.exportable) << c.key;
    }
}

}  // namespace
}  // namespace qv
