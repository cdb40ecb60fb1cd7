// The meter store: loading and saving "devices.v1" and "dashboards.v1" record by record, the
// one-time removal of the old sample meter, automatic connection, deleting meters with everything
// that refers to them, and configuration that arrives from a server or a client.
#include "MeterTestSupport.h"

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/base/StoredJSON.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/SettingsStore.h"

namespace qv::test {
namespace {

class DeviceStoreTest : public MeterFixture {
protected:
    static void storeJSON(const char* key, const std::string& text) {
        UserDefaults::standard().setData(key, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    static nlohmann::json stored(const char* key) { return StoredJSON::read(key).value_or(nlohmann::json()); }
    static std::string rawStored(const char* key) {
        const auto data = UserDefaults::standard().data(key);
        return data ? std::string(data->begin(), data->end()) : std::string();
    }
    static Device demo(std::string name, bool autoConnect = false) {
        Device d;
        d.kind = ConnectionKind::demo;
        d.name = std::move(name);
        d.autoConnect = autoConnect;
        return d;
    }
    static std::string list(std::initializer_list<Device> devices) {
        auto array = nlohmann::ordered_json::array();
        for (const auto& d : devices) array.push_back(d.toJSON());
        return array.dump();
    }
};

TEST_F(DeviceStoreTest, FirstStartWritesOnlyTheDemoMarker) {
    DeviceStore store;
    EXPECT_TRUE(store.devices().empty());
    EXPECT_TRUE(UserDefaults::standard().boolValue(DeviceStore::demoRemovedKey));
    EXPECT_FALSE(UserDefaults::standard().get(DeviceStore::defaultsKey));
    EXPECT_FALSE(UserDefaults::standard().get(DeviceStore::dashboardsKey));
}

TEST_F(DeviceStoreTest, OldSampleMeterIsRemovedOnce) {
    storeJSON(DeviceStore::defaultsKey, list({demo("Demo UMG 96RM"), demo("Demo Bühne")}));
    {
        DeviceStore store;
        ASSERT_EQ(store.devices().size(), 1u);
        EXPECT_EQ(store.devices()[0].name, "Demo Bühne");
        EXPECT_EQ(stored(DeviceStore::defaultsKey).size(), 1u);
        store.add(demo("Demo UMG 96RM"));
    }
    DeviceStore again;
    EXPECT_EQ(again.devices().size(), 2u) << "ein später angelegtes Gerät dieses Namens bleibt";
}

// One unreadable record must not empty the list, and saving writes it back unchanged.
TEST_F(DeviceStoreTest, BadRecordIsKeptAsItWasAndTheOthersLoad) {
    const Device good = demo("UV Licht");
    const std::string bad1 = R"({"id":"AAAAAAAA-1111-4222-8333-444455556666","kind":"Modbus UDP","name":"Zukunft"})";
    const std::string bad2 = R"({"name":"Alt","port":"502"})";
    auto text = list({good});
    text.insert(text.size() - 1, "," + bad1 + "," + bad2);
    storeJSON(DeviceStore::defaultsKey, text);
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);

    DeviceStore store;
    ASSERT_EQ(store.devices().size(), 1u);
    EXPECT_EQ(store.devices()[0], good);
    EXPECT_EQ(store.unreadableDevices().size(), 2u);
    EXPECT_EQ(rawStored(DeviceStore::defaultsKey), text) << "beim Laden unverändert";

    store.add(demo("UV Ton"));
    const auto saved = stored(DeviceStore::defaultsKey);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[1]["name"], "UV Ton");
    EXPECT_EQ(saved[2], nlohmann::json::parse(bad1));
    EXPECT_EQ(saved[3], nlohmann::json::parse(bad2));

    DeviceStore reloaded;
    EXPECT_EQ(reloaded.devices().size(), 2u);
    EXPECT_EQ(reloaded.unreadableDevices().size(), 2u);
}

TEST_F(DeviceStoreTest, ListThatIsNoArrayStaysUntouched) {
    storeJSON(DeviceStore::defaultsKey, R"({"kaputt":true)");
    DeviceStore store;
    EXPECT_TRUE(store.devices().empty());
    EXPECT_EQ(rawStored(DeviceStore::defaultsKey), R"({"kaputt":true)");
}

// A stored meter without id keeps the id it is given at the first load, so that its alarm
// settings ("alarms." and the id) still belong to it after the next start.
TEST_F(DeviceStoreTest, MeterWithoutIdGetsOneOnceAndKeepsIt) {
    storeJSON(DeviceStore::defaultsKey, R"([{"name":"Ohne Kennung","kind":"Demo-Gerät"}])");
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);
    std::string first;
    {
        DeviceStore store;
        ASSERT_EQ(store.devices().size(), 1u);
        first = store.devices()[0].id;
        EXPECT_EQ(stored(DeviceStore::defaultsKey)[0]["id"], first);
    }
    DeviceStore again;
    EXPECT_EQ(again.devices()[0].id, first);
}

TEST_F(DeviceStoreTest, AutoConnectMetersStartUnlessToolModeIsOn) {
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);
    storeJSON(DeviceStore::defaultsKey, list({demo("A", true), demo("B", true), demo("C", false)}));
    {
        DeviceStore store;
        const auto monitors = store.allMonitors();
        ASSERT_EQ(monitors.size(), 3u);
        EXPECT_TRUE(monitors[0]->isRunning());
        EXPECT_TRUE(monitors[1]->isRunning());
        EXPECT_FALSE(monitors[2]->isRunning());
        for (const auto& m : monitors) m->stop();
    }
    ToolMode::setActive(true);
    DeviceStore quiet;
    for (const auto& m : quiet.allMonitors()) EXPECT_FALSE(m->isRunning());
}

// A meter added, or switched to connect automatically, connects at once: over Modbus TCP to the
// simulated meter on loopback, where its first reads arrive. A client leaves that to its server,
// a tool never polls.
TEST_F(DeviceStoreTest, AutoConnectTakesEffectWhenAMeterIsAddedOrSwitchedOn) {
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);
    struct Case {
        const char* name;
        bool autoConnect;
        bool addedOff;  // added without the setting, then switched on by a change
        bool client;
        bool tool;
        bool connects;
    };
    const std::vector<Case> cases = {
        {"angelegt mit automatisch verbinden", true, false, false, false, true},
        {"angelegt ohne", false, false, false, false, false},
        {"nachträglich eingeschaltet", true, true, false, false, true},
        {"Client: das macht der Server", true, false, true, false, false},
        {"Werkzeug", true, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeterServer server;
        clientMode->set(c.client);
        ToolMode::setActive(c.tool);
        actions.sent.clear();
        DeviceStore store;
        Device meter = tcpMeter(server.port(), 0.5, 0.5);
        meter.autoConnect = c.autoConnect && !c.addedOff;
        store.add(meter);
        if (c.addedOff) {
            EXPECT_FALSE(store.monitor(meter.id)->isRunning());
            meter.autoConnect = true;
            store.update(meter);
        }
        const auto monitor = store.monitor(meter.id);
        ASSERT_TRUE(monitor);
        if (c.connects) {
            EXPECT_TRUE(waitFor([&] { return monitor->status().state == MeterStatus::State::online; }))
                << monitor->status().message;
            EXPECT_FALSE(server.meter().takeLog().empty());
            // Saving again while it runs keeps the one connection.
            store.update(store.device(meter.id).value());
            EXPECT_TRUE(monitor->isRunning());
        } else {
            EXPECT_FALSE(monitor->isRunning());
            EXPECT_TRUE(actions.sent.empty());
        }
        monitor->stop();
        clientMode->set(false);
        ToolMode::setActive(false);
    }
}

TEST_F(DeviceStoreTest, ClientModeIgnoresTheStoredList) {
    storeJSON(DeviceStore::defaultsKey, list({demo("A", true)}));
    clientMode->set(true);
    DeviceStore store;
    EXPECT_TRUE(store.devices().empty());
    const Device remote = demo("Server-Gerät");
    store.applyRemoteConfig({remote}, {});
    ASSERT_EQ(store.devices().size(), 1u);
    EXPECT_FALSE(store.monitor(remote.id)->isRunning());
    EXPECT_TRUE(actions.sent.empty()) << "nichts wird gestartet";
}

TEST_F(DeviceStoreTest, SetConnectedRemembersTheChoiceOnlyWhenAsked) {
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);
    DeviceStore store;
    const Device meter = demo("UV");
    store.add(meter);
    store.setConnected(meter.id, true, false);
    auto m = store.monitor(meter.id);
    EXPECT_TRUE(m->isRunning());
    EXPECT_FALSE(store.devices()[0].autoConnect);

    store.setConnected(meter.id, false, true);
    EXPECT_FALSE(m->isRunning());
    EXPECT_FALSE(store.devices()[0].autoConnect);

    store.setConnected(meter.id, true, true);
    EXPECT_TRUE(store.devices()[0].autoConnect);
    EXPECT_TRUE(m->device().autoConnect);
    EXPECT_TRUE(stored(DeviceStore::defaultsKey)[0]["autoConnect"].get<bool>());
    store.setConnected(meter.id, false, true);
    EXPECT_FALSE(stored(DeviceStore::defaultsKey)[0]["autoConnect"].get<bool>());

    store.setConnected(Device::newID(), true, true);  // unknown: nothing
    EXPECT_EQ(store.devices().size(), 1u);
}

TEST_F(DeviceStoreTest, DeletingAMeterRemovesEverythingThatRefersToIt) {
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);
    DeviceStore store;
    const Device gone = demo("weg"), kept = demo("bleibt");
    store.add(gone);
    store.add(kept);
    auto both = Dashboard::makeDefault("Beide", {gone.id, kept.id}, false);
    auto single = Dashboard::makeDefault("Eins", {gone.id}, true);
    store.upsertDashboard(both);
    store.upsertDashboard(single);
    auto& defaults = UserDefaults::standard();
    for (const char* prefix : {"alarms.", "alarmlog.", "submeters."}) defaults.set(prefix + gone.id, 1);
    defaults.set("alarms." + kept.id, 1);
    std::string forgotten;
    MeterHooks::shared().powerAlarmsForget = [&](const std::string& id) { forgotten = id; };
    auto monitor = store.monitor(gone.id);
    monitor->start();

    store.deleteDevice(gone.id);
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_EQ(forgotten, gone.id);
    EXPECT_EQ(store.devices(), std::vector<Device>{kept});
    EXPECT_FALSE(store.monitor(gone.id));
    for (const char* prefix : {"alarms.", "alarmlog.", "submeters."}) EXPECT_FALSE(defaults.get(prefix + gone.id)) << prefix;
    EXPECT_TRUE(defaults.get("alarms." + kept.id));
    for (const auto& d : store.dashboards()) {
        EXPECT_EQ(std::count(d.deviceIDs.begin(), d.deviceIDs.end(), gone.id), 0) << d.name;
        for (const auto& w : d.widgets) EXPECT_NE(w.deviceID, gone.id) << d.name;
    }
    EXPECT_EQ(store.dashboards()[0].deviceIDs, std::vector<std::string>{kept.id});
    EXPECT_EQ(std::count_if(store.dashboards()[0].widgets.begin(), store.dashboards()[0].widgets.end(),
                            [&](const DashboardWidget& w) { return w.deviceID == kept.id; }),
              1);
    EXPECT_EQ(store.dashboards()[1].widgets.size(), 5u) << "die Netzwerk-Widgets bleiben";
    EXPECT_EQ(Dashboard::fromJSON(stored(DeviceStore::dashboardsKey)[1])->widgets.size(), 5u);
}

// In client mode every settings write is an upload to the server, so the writes can be counted
// there: a meter on several dashboards costs one write of the dashboards, which holds them all.
TEST_F(DeviceStoreTest, DeletingAMeterOnSeveralDashboardsWritesThemOnce) {
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);
    DeviceStore store;
    const Device gone = demo("weg"), kept = demo("bleibt");
    store.add(gone);
    store.add(kept);
    for (const char* name : {"Eins", "Zwei", "Drei"})
        store.upsertDashboard(Dashboard::makeDefault(name, {gone.id, kept.id}, false));

    clientMode->set(true);
    RemoteSync::setSynced(true);
    std::vector<nlohmann::json> written;
    SettingsStore::setUpload([&](const std::string& key, const std::optional<nlohmann::json>& value) {
        if (key == DeviceStore::dashboardsKey) written.push_back(value.value_or(nullptr));
    });
    store.deleteDevice(gone.id);
    SettingsStore::setUpload(nullptr);
    RemoteSync::setSynced(false);

    ASSERT_EQ(written.size(), 1u);
    UserDefaults::standard().set("uploaded", written[0]);
    const auto uploaded = stored("uploaded");
    ASSERT_EQ(uploaded.size(), 3u);
    for (const auto& item : uploaded) {
        const auto d = Dashboard::fromJSON(item);
        ASSERT_TRUE(d);
        SCOPED_TRACE(d->name);
        EXPECT_EQ(d->deviceIDs, std::vector<std::string>{kept.id});
        EXPECT_EQ(d->widgets.size(), 3u) << "Summe, Vergleich und die Karte des anderen Geräts";
        for (const auto& w : d->widgets) EXPECT_NE(w.deviceID, gone.id);
    }
}

TEST_F(DeviceStoreTest, RemoteConfigDropsMonitorsWithoutStoppingThem) {
    clientMode->set(true);
    DeviceStore store;
    const Device a = demo("A"), b = demo("B");
    store.applyRemoteConfig({a, b}, {});
    auto ma = store.monitor(a.id);
    int changes = 0;
    store.onChange = [&] { ++changes; };
    store.applyRemoteConfig({a, b}, {});
    EXPECT_EQ(changes, 0) << "gleiche Listen ändern nichts";

    Device renamed = b;
    renamed.name = "B neu";
    store.applyRemoteConfig({renamed}, {});
    EXPECT_FALSE(store.monitor(a.id));
    EXPECT_TRUE(actions.sent.empty()) << "kein meter.disconnect an den Server";
    EXPECT_EQ(store.devices(), std::vector<Device>{renamed});
}

TEST_F(DeviceStoreTest, ReloadStartsNewMetersAndHandsChangedRecordsOver) {
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);
    DeviceStore store;
    const Device stays = demo("bleibt"), leaves = demo("geht");
    store.add(stays);
    store.add(leaves);
    auto leaving = store.monitor(leaves.id);
    leaving->start();
    auto staying = store.monitor(stays.id);

    Device renamed = stays;
    renamed.name = "umbenannt";
    const Device fresh = demo("neu", true);
    storeJSON(DeviceStore::defaultsKey, list({renamed, fresh}));  // as a client would write it
    store.reloadDevices();
    EXPECT_FALSE(leaving->isRunning());
    EXPECT_EQ(staying->device().name, "umbenannt");
    EXPECT_FALSE(staying->isRunning()) << "nichts Gestopptes wird gestartet";
    EXPECT_TRUE(store.monitor(fresh.id)->isRunning());
    EXPECT_FALSE(store.lastRefusal());
    store.monitor(fresh.id)->stop();
}

// A client must not point a meter of the server at a file or a disk.
TEST_F(DeviceStoreTest, ClientWrittenSerialPathMustNameASerialDevice) {
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);
    DeviceStore store;
    Device rtu;
    rtu.kind = ConnectionKind::rtu;
    rtu.serialPath = "/dev/ttyUSB0";
    store.add(rtu);

    Device hostile = rtu;
    hostile.serialPath = "/dev/sda";
    Device newcomer;
    newcomer.kind = ConnectionKind::rtu;
    newcomer.serialPath = "/etc/shadow";
    Device fine;
    fine.kind = ConnectionKind::rtu;
    fine.serialPath = "/dev/serial/by-id/usb-FTDI-if00";
    storeJSON(DeviceStore::defaultsKey, list({hostile, newcomer, fine}));
    store.reloadDevices();

    ASSERT_EQ(store.devices().size(), 2u);
    EXPECT_EQ(store.devices()[0].serialPath, "/dev/ttyUSB0") << "der alte Eintrag bleibt";
    EXPECT_EQ(store.devices()[1], fine);
    ASSERT_TRUE(store.lastRefusal());
    EXPECT_NE(store.lastRefusal()->find("abgelehnt"), std::string::npos);
    const auto saved = stored(DeviceStore::defaultsKey);
    ASSERT_EQ(saved.size(), 2u) << "gespeichert ist, was angenommen wurde";
    EXPECT_EQ(saved[0]["serialPath"], "/dev/ttyUSB0");
}

TEST_F(DeviceStoreTest, DashboardsAreNormalisedAndUnreadableOnesKept) {
    const std::string text = R"([
        {"id":"11111111-2222-4333-8444-555555555555","widgets":[{"kind":"Verlauf"},{"kind":"verlauf"},{"kind":"Einzelwert","width":3}]},
        {"name":"ohne Widgets"},
        {"name":"Netz","widgets":[]}
    ])";
    storeJSON(DeviceStore::dashboardsKey, text);
    DeviceStore store;
    ASSERT_EQ(store.dashboards().size(), 2u);
    EXPECT_EQ(store.dashboards()[0].name, "Dashboard");
    EXPECT_EQ(store.dashboards()[0].widgets.size(), 2u);
    EXPECT_EQ(store.unreadableDashboards().size(), 1u);

    const auto saved = stored(DeviceStore::dashboardsKey);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0]["name"], "Dashboard");
    EXPECT_EQ(saved[0]["widgets"][0]["width"], 2) << "Vorgaben ergänzt";
    EXPECT_EQ(saved[0]["widgets"][2]["kind"], "verlauf") << "unlesbares Widget bleibt erhalten";
    EXPECT_EQ(saved[2], nlohmann::json::parse(R"({"name":"ohne Widgets"})"));

    auto edited = store.dashboards()[1];
    edited.name = "Netzwerk";
    store.upsertDashboard(edited);
    EXPECT_EQ(store.dashboards()[1].name, "Netzwerk");
    store.deleteDashboard(store.dashboards()[0].id);
    store.deleteDashboard(Device::newID());
    ASSERT_EQ(store.dashboards().size(), 1u);
    EXPECT_EQ(stored(DeviceStore::dashboardsKey).size(), 2u);

    storeJSON(DeviceStore::dashboardsKey, R"([{"name":"vom Client","widgets":[]}])");
    store.reloadDashboards();
    ASSERT_EQ(store.dashboards().size(), 1u);
    EXPECT_EQ(store.dashboards()[0].name, "vom Client");
    EXPECT_EQ(store.unreadableDashboards().size(), 1u) << "ein Client kennt es nicht und löscht es nicht";
    EXPECT_EQ(stored(DeviceStore::dashboardsKey).size(), 2u);
}

TEST_F(DeviceStoreTest, ActiveAlarmsAreCountedOverExistingMonitors) {
    UserDefaults::standard().set(DeviceStore::demoRemovedKey, true);
    DeviceStore store;
    const Device a = demo("A"), b = demo("B");
    store.add(a);
    store.add(b);
    auto m = store.monitor(a.id);
    AlarmRule rule;
    rule.address = 19026;
    rule.threshold = 100;
    rule.delay = 0;
    m->alarms().upsert(rule);
    m->applyValues({{19026, 5000}}, at(1), 0);
    EXPECT_EQ(store.activeAlarmCount(), 1);
    store.deleteDevice(a.id);
    EXPECT_EQ(store.activeAlarmCount(), 0);
}

}  // namespace
}  // namespace qv::test
