// The shared limits model and the client/server binding of the limit settings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/limits/LimitsModel.h"
#include "Quorvantis/limits/LimitsRemote.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "core/limits/Limits.h"
#include "platform/Base64.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

const std::string key(LimitSettings::key);

std::optional<LimitSettings> stored() {
    const auto data = UserDefaults::standard().data(key);
    if (!data) return std::nullopt;
    return LimitSettings::decode(std::string(data->begin(), data->end()));
}

// Every test starts standalone with nothing stored, an empty cache and a model that shows defaults;
// uploads of client mode land in `uploads`.
class LimitsBinding : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    std::vector<std::pair<std::string, std::optional<nlohmann::json>>> uploads;
    int wakes = 0;
    int token = 0;

    LimitsBinding() {
        clientMode.emplace(false);
        RemoteSync::setSynced(false);
        RemoteSync::setApplying(false);
        SettingsStore::setUpload([this](const std::string& k, const std::optional<nlohmann::json>& v) {
            uploads.emplace_back(k, v);
        });
        UserDefaults::standard().remove(key);
        Limits::reload();
        LimitsModel::shared().refresh();
        token = LimitsModel::shared().observe([this] { ++wakes; });
    }
    ~LimitsBinding() override {
        LimitsModel::shared().removeObserver(token);
        SettingsStore::setUpload(nullptr);
        clientMode.reset();
        RemoteSync::setSynced(false);
        UserDefaults::standard().remove(key);
        Limits::reload();
        LimitsModel::shared().refresh();
    }
};

TEST_F(LimitsBinding, RefreshWakesObserversOnlyForARealChange) {
    LimitsModel::shared().refresh();
    EXPECT_EQ(wakes, 0);

    LimitSettings alarmsOff;
    alarmsOff.powerAlarms = false;
    const auto text = *alarmsOff.encode();
    UserDefaults::standard().setData(key, UserDefaults::Bytes(text.begin(), text.end()));
    Limits::reload();
    LimitsModel::shared().refresh();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(LimitsModel::shared().settings(), alarmsOff);

    LimitSettings withSite = alarmsOff;
    withSite.sites["DC 1"] = LimitSet();
    LimitsRemote::apply(withSite);  // only a site set differs: the whole new value is published
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(LimitsModel::shared().settings(), withSite);
}

TEST_F(LimitsBinding, ApplyOfTheCurrentSetWritesNothing) {
    LimitsRemote::apply(LimitSettings());
    EXPECT_FALSE(UserDefaults::standard().get(key));
    EXPECT_EQ(wakes, 0);
}

TEST_F(LimitsBinding, ApplyOfAServerSetStoresItWithoutSendingIt) {
    clientMode->set(true);
    RemoteSync::setSynced(true);
    LimitSettings server;
    server.global.loadWarn = 60;
    LimitsRemote::apply(server);
    EXPECT_EQ(stored(), server);
    EXPECT_EQ(Limits::settings(), server);
    EXPECT_EQ(LimitsModel::shared().settings(), server);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(LimitsBinding, SaveOnTheOwningProcessWritesTheDefaultsAndReloads) {
    LimitSettings edited;
    edited.global.starWarn = 2;
    LimitsRemote::save(edited);
    EXPECT_EQ(stored(), edited);
    EXPECT_EQ(Limits::settings(), edited);
    EXPECT_EQ(LimitsModel::shared().settings(), edited);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(LimitsBinding, SaveOfAnUnencodableSetStoresNothing) {
    LimitSettings broken;
    broken.global.starWarn = std::numeric_limits<double>::infinity();
    LimitsRemote::save(broken);
    LimitsRemote::apply(broken);
    EXPECT_FALSE(UserDefaults::standard().get(key));
    EXPECT_EQ(Limits::settings(), LimitSettings());
}

TEST_F(LimitsBinding, SaveOnAClientSendsStoresLocallyAndAsksForAnEarlySync) {
    clientMode->set(true);
    LimitSettings edited;
    edited.global.loadBad = 110;

    // Before the first synchronisation nothing is sent, but the set takes effect here at once.
    const auto before = RemoteSync::refreshRequests();
    LimitsRemote::save(edited);
    EXPECT_TRUE(uploads.empty());
    EXPECT_EQ(stored(), edited);
    EXPECT_EQ(Limits::settings(), edited);
    EXPECT_EQ(RemoteSync::refreshRequests(), before + 1);

    RemoteSync::setSynced(true);
    edited.global.loadBad = 120;
    LimitsRemote::save(edited);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].first, key);
    ASSERT_TRUE(uploads[0].second && uploads[0].second->is_binary());
    const auto& bytes = uploads[0].second->get_binary();
    EXPECT_EQ(LimitSettings::decode(std::string(bytes.begin(), bytes.end())), edited);

    // A differing snapshot of the server then wins.
    LimitSettings server;
    LimitsRemote::apply(server);
    EXPECT_EQ(Limits::settings(), server);
}

TEST_F(LimitsBinding, MirrorSnapshotsTheSanitizedSetAndAppliesReceivedOnes) {
    LimitsRemote::registerBindings();
    const auto mirror = RemoteRegistry::mirrors().at("limits");
    EXPECT_EQ(mirror->remoteName(), "limits");
    EXPECT_EQ(mirror->remoteInterval(), 10.0);

    const std::string invalid = R"({"global":{"loadWarn":120,"loadBad":100}})";
    UserDefaults::standard().setData(key, UserDefaults::Bytes(invalid.begin(), invalid.end()));
    Limits::reload();
    ScopedLimitReport quiet([](const std::vector<std::string>&) {});
    const auto snapshot = nlohmann::json::parse(mirror->remoteSnapshot());
    EXPECT_EQ(snapshot["global"]["loadWarn"], 80.0);
    EXPECT_EQ(snapshot["global"]["loadBad"], 100.0);

    LimitSettings server;
    server.global.cpuWarn = 60;
    mirror->applyRemote(nlohmann::json(server.toJSON()).dump());
    EXPECT_EQ(Limits::settings(), server);
    EXPECT_THROW(mirror->applyRemote("kein json"), std::exception);
    EXPECT_THROW(mirror->applyRemote("[1]"), std::exception);
    EXPECT_EQ(Limits::settings(), server);
}

TEST_F(LimitsBinding, AClientRegistersTheMirrorButNoApplier) {
    clientMode->set(true);
    const auto before = RemoteConfig::appliers().size();
    RemoteRegistry::mirrors().erase("limits");
    LimitsRemote::registerBindings();
    EXPECT_EQ(RemoteConfig::appliers().size(), before);
    EXPECT_EQ(RemoteRegistry::mirrors().count("limits"), 1u);
}

TEST_F(LimitsBinding, ServerApplierReloadsAfterAClientWrite) {
    LimitsRemote::registerBindings();
    LimitsRemote::registerBindings();  // a second registration adds no second applier
    int appliers = 0;
    for (const auto& [prefix, action] : RemoteConfig::appliers()) appliers += prefix == key ? 1 : 0;
    EXPECT_EQ(appliers, 1);

    Limits::settings();  // cached defaults
    const std::string written = R"({"global":{"loadWarn":75}})";
    UserDefaults::standard().setData(key, UserDefaults::Bytes(written.begin(), written.end()));
    EXPECT_TRUE(RemoteConfig::writable(key));
    EXPECT_TRUE(RemoteConfig::applied(key));
    EXPECT_EQ(LimitsModel::shared().settings().global.loadWarn, 75);
}

TEST_F(LimitsBinding, ServerApplierTakesBothDataFormsAndRefusesAnUnreadableSet) {
    LimitsRemote::registerBindings();
    Limits::settings();  // cached defaults
    struct Case {
        const char* form;
        nlohmann::json stored;
        std::optional<double> loadWarn;  // none: refused, the running set stays
    };
    const auto binary = [](const std::string& text) { return nlohmann::json::binary(UserDefaults::Bytes(text.begin(), text.end())); };
    const auto dataObject = [](const std::string& text) { return nlohmann::json{{"$data", base64Encode(text)}}; };
    const std::vector<Case> cases{
        {"data", binary(R"({"global":{"loadWarn":71}})"), 71},
        {"$data", dataObject(R"({"global":{"loadWarn":72}})"), 72},
        {"data, no JSON", binary("kein JSON"), std::nullopt},
        {"$data, no JSON", dataObject("kein JSON"), std::nullopt},
        {"$data, no base64", nlohmann::json{{"$data", "kein base64!"}}, std::nullopt},
        {"an object, no data", nlohmann::json{{"global", {{"loadWarn", 73}}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto before = LimitsModel::shared().settings().global.loadWarn;
        UserDefaults::standard().set(key, c.stored);
        if (c.loadWarn) {
            EXPECT_TRUE(RemoteConfig::applied(key)) << c.form;
            EXPECT_EQ(LimitsModel::shared().settings().global.loadWarn, *c.loadWarn) << c.form;
            EXPECT_EQ(Limits::settings().global.loadWarn, *c.loadWarn) << c.form << ": read again, the same";
            EXPECT_TRUE(UserDefaults::standard().data(key)) << c.form << ": kept as the data the limits read";
        } else {
            try {
                RemoteConfig::applied(key);
                ADD_FAILURE() << c.form << " answered as applied";
            } catch (const RemoteConfig::Refused& refused) {
                EXPECT_EQ(std::string(refused.what()), "Grenzwerte nicht lesbar – unverändert") << c.form;
            }
            EXPECT_EQ(LimitsModel::shared().settings().global.loadWarn, before) << c.form;
        }
    }
}

TEST_F(LimitsBinding, SelfTestPassesItsFourChecksAndPutsTheStoredSetBack) {
    const std::string mine = R"({"global":{"poeWarn":80}})";
    UserDefaults::standard().setData(key, UserDefaults::Bytes(mine.begin(), mine.end()));
    Limits::reload();
    std::vector<std::pair<bool, std::string>> checks;
    LimitsRemote::selfTest([&](bool ok, const std::string& text) { checks.emplace_back(ok, text); });
    ASSERT_EQ(checks.size(), 4u);
    for (const auto& [ok, text] : checks) EXPECT_TRUE(ok) << text;
    EXPECT_EQ(checks[0].second, "/api/dc „limits“: Standardsatz (Last 80/100, Uplink 70, Server 85 °C, RAM 90 %)");
    EXPECT_EQ(checks[3].second, "ungültiger Satz vom Client: Bereichsprüfung beim Lesen, Standardwerte");
    const auto data = UserDefaults::standard().data(key);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), mine);
    EXPECT_EQ(Limits::settings().global.poeWarn, 80);
}

}  // namespace
}  // namespace qv
