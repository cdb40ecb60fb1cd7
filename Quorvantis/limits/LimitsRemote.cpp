#include "Quorvantis/limits/LimitsRemote.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "Quorvantis/limits/WebAPILimits.h"
#include "Quorvantis/limits/LimitsModel.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "Quorvantis/remote/StoreMirror.h"
#include "core/limits/Limits.h"
#include "platform/UserDefaults.h"

namespace qv {

namespace {

const std::string key(LimitSettings::key);

UserDefaults::Bytes bytesOf(const std::string& text) { return UserDefaults::Bytes(text.begin(), text.end()); }

void reloadAndRefresh() {
    Limits::reload();
    LimitsModel::shared().refresh();
}

// Writes the set's JSON straight into the user defaults; the key is cleared when it cannot be encoded.
void storeDirectly(const LimitSettings& settings) {
    if (const auto json = settings.encode()) {
        UserDefaults::standard().setData(key, bytesOf(*json));
    } else {
        UserDefaults::standard().remove(key);
    }
}

bool appliersRegistered = false;

// Remembers what is stored under "limits.v1" (exactly, whatever its type) and puts it back.
class StoredLimitsGuard {
public:
    StoredLimitsGuard() : saved_(UserDefaults::standard().get(key)) {}
    ~StoredLimitsGuard() {
        if (saved_) {
            UserDefaults::standard().set(key, *saved_);
        } else {
            UserDefaults::standard().remove(key);
        }
        Limits::reload();
        LimitsModel::shared().refresh();
    }
    StoredLimitsGuard(const StoredLimitsGuard&) = delete;
    StoredLimitsGuard& operator=(const StoredLimitsGuard&) = delete;

private:
    std::optional<nlohmann::json> saved_;
};

bool numberIs(const nlohmann::json& object, const char* name, double expected) {
    const auto it = object.find(name);
    return it != object.end() && it->is_number() && it->get<double>() == expected;
}

}  // namespace

void LimitsRemote::registerBindings() {
    RemoteRegistry::registerMirror(std::make_shared<StoreMirror<LimitSettings>>(
        "limits", 10.0, [] { return Limits::settings(); }, [](const LimitSettings& s) { LimitsRemote::apply(s); }));
    if (ClientMode::active()) return;
    if (appliersRegistered) return;
    appliersRegistered = true;
    RemoteConfig::appliers().emplace_back(key, [](const std::string&) {
        if (const auto stored = UserDefaults::standard().get(key)) {
            const auto bytes = StoredJSON::bytes(*stored);
            const auto settings =
                bytes ? LimitSettings::decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                      : std::nullopt;
            if (!settings) throw RemoteConfig::Refused("Grenzwerte nicht lesbar – unverändert");
            // The limits read the setting as data only: a client's {"$data": …} is kept as that data.
            if (!stored->is_binary()) UserDefaults::standard().setData(key, *bytes);
        }
        reloadAndRefresh();
    });
}

void LimitsRemote::apply(const LimitSettings& settings) {
    if (settings == Limits::settings()) return;
    const auto json = settings.encode();
    if (!json) return;
    UserDefaults::standard().setData(key, bytesOf(*json));
    reloadAndRefresh();
}

void LimitsRemote::save(const LimitSettings& settings) {
    const auto json = settings.encode();
    if (!json) return;
    const auto bytes = bytesOf(*json);
    SettingsStore::set(nlohmann::json::binary(bytes), key);
    if (ClientMode::active()) {
        UserDefaults::standard().setData(key, bytes);
        RemoteSync::refreshSoon();
    }
    reloadAndRefresh();
}

void LimitsRemote::selfTest(const Check& check) {
    StoredLimitsGuard restore;
    UserDefaults::standard().remove(key);
    Limits::reload();

    {
        const auto limits = WebAPI::limitsJSON();
        const bool ok = limits.is_object() && numberIs(limits, "loadWarn", 80) && numberIs(limits, "loadBad", 100) &&
                        numberIs(limits, "uplinkWarn", 70) && numberIs(limits, "serverTempBad", 85) &&
                        numberIs(limits, "serverRAMWarn", 90);
        check(ok, "/api/dc „limits“: Standardsatz (Last 80/100, Uplink 70, Server 85 °C, RAM 90 %)");
    }

    LimitSettings testSet;
    testSet.global.loadWarn = 75;
    testSet.global.uplinkWarn = 60;
    {
        storeDirectly(testSet);
        registerBindings();
        bool ran = false;
        if (RemoteConfig::writable(key)) ran = RemoteConfig::applied(key);
        const auto limits = WebAPI::limitsJSON();
        const bool ok = ran && Limits::settings().global.loadWarn == 75 && numberIs(limits, "loadWarn", 75) &&
                        numberIs(limits, "uplinkWarn", 60);
        check(ok, "Schreiben von „limits.v1“ (Client → Server): sofort wirksam (Limits.reload), /api/dc folgt");
    }

    {
        std::optional<LimitSettings> snapshot;
        const auto& mirrors = RemoteRegistry::mirrors();
        if (const auto it = mirrors.find("limits"); it != mirrors.end() && it->second) {
            try {
                snapshot = LimitSettings::fromJSON(RemoteStateJSON::decode(it->second->remoteSnapshot()));
            } catch (const std::exception&) {
                snapshot.reset();
            }
        }
        LimitSettings fromServer = testSet;
        fromServer.global.loadWarn = 70;
        apply(fromServer);
        const LimitSettings now = Limits::settings();
        const bool ok = snapshot && *snapshot == testSet && now.global.loadWarn == 70 && now == fromServer &&
                        LimitsModel::shared().settings() == fromServer;
        check(ok, "Spiegel „limits“: Satz des Servers, im Client übernommen (Limits und LimitsModel)");
    }

    {
        LimitSettings invalid;
        invalid.global.loadWarn = 120;
        invalid.global.loadBad = 100;
        storeDirectly(invalid);
        {
            ScopedLimitReport quiet([](const std::vector<std::string>&) {});
            RemoteConfig::applied(key);
        }
        const LimitSet global = Limits::settings().global;
        check(global.loadWarn == 80 && global.loadBad == 100,
              "ungültiger Satz vom Client: Bereichsprüfung beim Lesen, Standardwerte");
    }
}

}  // namespace qv
