// The server's meter actions and meter settings as a client reaches them: requests checked before
// the meter is looked up, the raw read with the Modbus limits, a write into the meter only with
// confirmation, a short register reply refused, and the appliers of the meter settings.
#include "MeterTestSupport.h"

#include <functional>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/dashboards/Dashboard.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/meters/MeterRemoteActions.h"
#include "Quorvantis/meters/MeterSettingsRemote.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/meters/SubMeterBackfill.h"
#include "Quorvantis/meters/SubMeterStore.h"
#include "platform/AtomicFile.h"
#include "platform/Base64.h"

namespace qv::test {
namespace {

// Answers every read with one register fewer than asked.
class ShortAnsweringMeter final : public ModbusTransport {
public:
    std::vector<std::uint16_t> readRegisters(std::uint8_t, std::uint16_t, std::uint16_t count) override {
        return std::vector<std::uint16_t>(count - 1, 7);
    }
    void writeSingleRegister(std::uint16_t, std::uint16_t) override {}
    void close() override {}
};

class MeterRemoteActionsTest : public MeterFixture {
protected:
    std::unique_ptr<DeviceStore> store;
    Device meter = [] {
        Device d;
        d.kind = ConnectionKind::demo;
        d.name = "Bühne rechts";
        d.autoConnect = false;
        return d;
    }();

    void SetUp() override {
        MeterFixture::SetUp();
        RemoteActions::handlers().clear();
        RemoteConfig::appliers().clear();
        const auto list = nlohmann::ordered_json::array({meter.toJSON()}).dump();
        UserDefaults::standard().setData(DeviceStore::defaultsKey, std::vector<std::uint8_t>(list.begin(), list.end()));
        const auto log = nlohmann::ordered_json::array({AlarmEvent{}.toJSON()}).dump();
        UserDefaults::standard().setData("alarmlog." + meter.id, std::vector<std::uint8_t>(log.begin(), log.end()));
        store = std::make_unique<DeviceStore>();
        registerMeterActions([this] { return store.get(); });
        registerMeterSettings([this] { return store.get(); });
    }
    void TearDown() override {
        RemoteActions::handlers().clear();
        RemoteConfig::appliers().clear();
        store.reset();
        MeterFixture::TearDown();
    }

    // The answer's bytes, or "Fehler: " and the error's text; waits for handlers that answer later.
    std::string call(const std::string& name, const nlohmann::json& payload) {
        std::optional<std::string> result;
        RemoteActions::handle(name, payload.dump(), [&](std::optional<std::string> bytes, std::exception_ptr error) {
            result = actionAnswerText(bytes, error);
        });
        if (!waitFor([&] { return result.has_value(); })) return "keine Antwort";
        return *result;
    }
    std::string rawRead(const std::string& id, int function, int count) {
        return call("meter.readRaw", {{"id", id}, {"function", function}, {"address", 19000}, {"count", count}});
    }
};

TEST_F(MeterRemoteActionsTest, RequestsAreCheckedBeforeTheMeterIsLookedUp) {
    const std::string unknown = Device::newID();
    const std::string notAllowed = "Fehler: Aktion nicht erlaubt";
    const std::string notConfirmed =
        "Fehler: Aktion wirkt ins Gerät bzw. ins Show-Netz und braucht eine ausdrückliche Bestätigung";
    const std::string unknownMeter = "Fehler: Messgerät auf dem Server unbekannt";
    struct Case {
        std::string name;
        nlohmann::json payload;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"meter.readRaw", {{"id", unknown}, {"function", 3}, {"address", 19000}, {"count", 126}}, notAllowed},
        {"meter.readRaw", {{"id", unknown}, {"function", 3}, {"address", 19000}, {"count", 0}}, notAllowed},
        {"meter.readRaw", {{"id", unknown}, {"function", 6}, {"address", 19000}, {"count", 2}}, notAllowed},
        {"meter.readRaw", {{"id", meter.id}, {"function", 16}, {"address", 19000}, {"count", 2}}, notAllowed},
        {"meter.readRaw", {{"id", unknown}, {"function", 4}, {"address", 19000}, {"count", 125}}, unknownMeter},
        {"meter.clearDeviceMinMax", {{"id", unknown}, {"confirm", false}}, notConfirmed},
        {"meter.clearDeviceMinMax", {{"id", meter.id}, {"confirm", false}}, notConfirmed},
        {"meter.clearDeviceMinMax", {{"id", unknown}, {"confirm", true}}, unknownMeter},
        {"meter.clearDeviceMinMax", {{"id", meter.id}}, "Fehler: Nutzdaten ungültig"},
        {"alarms.ackAll", {{"id", unknown}}, unknownMeter},
        {"submeters.backfill", SubMeterBackfillRequest{unknown, SubMeterQuantity::activeImport, at(0)}.toJSON(), unknownMeter},
    };
    for (const auto& c : cases) EXPECT_EQ(call(c.name, c.payload), c.answer) << c.name << " " << c.payload;
    EXPECT_TRUE(store->device(meter.id)) << "a refused request changes nothing";
}

TEST_F(MeterRemoteActionsTest, RawReadAnswersExactlyTheRegistersAskedFor) {
    const auto two = nlohmann::json::parse(rawRead(meter.id, 3, 2), nullptr, false);
    ASSERT_TRUE(two.is_array()) << two;
    ASSERT_EQ(two.size(), 2u);
    for (const auto& word : two) EXPECT_TRUE(word.is_number_unsigned() && word.get<unsigned>() <= 0xffff) << word;
    EXPECT_FALSE(store->monitor(meter.id)->isRunning()) << "a meter that is not connected gets a connection of its own";
    EXPECT_NE(rawRead(meter.id, 4, 125), "Fehler: Aktion nicht erlaubt") << "the Modbus limit itself is allowed";

    // A meter that answers one register short: refused, never read past the reply's end.
    auto shortMeter = std::make_shared<ShortAnsweringMeter>();
    ModbusTCPServer server(0, shortMeter, 30);
    server.run();
    auto device = tcpMeter(server.port());
    store->add(device);
    const auto refused = rawRead(device.id, 3, 2);
    EXPECT_EQ(refused.rfind("Fehler: ", 0), 0u) << refused;
}

TEST_F(MeterRemoteActionsTest, ConnectionHistoryAndAlarmLogFollowTheClient) {
    const nlohmann::json ref = {{"id", meter.id}};
    const std::string ok = R"({"ok":true})";
    EXPECT_EQ(call("meter.connect", ref), ok);
    EXPECT_TRUE(store->device(meter.id)->autoConnect);
    EXPECT_EQ(call("meter.disconnect", ref), ok);
    EXPECT_TRUE(store->device(meter.id)->autoConnect) << "a bare reference only stops the meter";
    EXPECT_EQ(call("meter.disconnect", {{"id", meter.id}, {"persist", true}}), ok);
    EXPECT_FALSE(store->device(meter.id)->autoConnect);
    EXPECT_FALSE(DeviceStore().device(meter.id)->autoConnect) << "stays off after a restart";

    auto monitor = store->monitor(meter.id);
    monitor->applyValues({{19000, 230.0}}, at(1), 0.01);
    monitor->applyValues({{19000, 231.0}}, at(2), 0.01);
    const auto whole = nlohmann::json::parse(call("meter.history", ref));
    EXPECT_EQ(whole["deviceID"], meter.id);
    EXPECT_EQ(whole["history"]["19000"].size(), 2u);
    const auto later = nlohmann::json::parse(
        call("meter.history", {{"id", meter.id}, {"since", toUnixSeconds(at(5))}}));
    ASSERT_TRUE(later["history"].contains("19000"));
    EXPECT_TRUE(later["history"]["19000"].empty());
    EXPECT_EQ(call("meter.clearHistory", ref), ok);
    EXPECT_TRUE(nlohmann::json::parse(call("meter.history", ref))["history"].empty());

    EXPECT_EQ(call("alarms.ack", {{"id", meter.id}, {"event", Device::newID()}}), ok);
    EXPECT_EQ(monitor->alarms().unacknowledgedCount(), 1) << "an unknown event changes nothing";
    EXPECT_EQ(call("alarms.ackAll", ref), ok);
    EXPECT_EQ(monitor->alarms().unacknowledgedCount(), 0);
    EXPECT_EQ(call("alarms.clearLog", ref), ok);
    EXPECT_TRUE(monitor->alarms().events().empty());
}

TEST_F(MeterRemoteActionsTest, RecordingFilesAreServedOnlyFromTheRecordingsFolder) {
    EXPECT_EQ(call("meter.recording.get", {{"name", "a.csv"}}), "Fehler: Datei auf dem Server nicht gefunden")
        << "no folder yet";
    writeFileAtomically(data / "Aufzeichnungen" / "a.csv", "Zeitstempel\r\n");
    writeFileAtomically(data / "geheim.txt", "nicht für Clients");
    EXPECT_EQ(nlohmann::json::parse(call("meter.recording.get", {{"name", "a.csv"}})),
              nlohmann::json({{"name", "a.csv"}, {"text", "Zeitstempel\r\n"}}));
    for (const char* name : {"../geheim.txt", ".", "..", "fehlt.csv"})
        EXPECT_EQ(call("meter.recording.get", {{"name", name}}), "Fehler: Datei auf dem Server nicht gefunden") << name;

    EXPECT_EQ(call("meter.record", {{"id", meter.id}, {"on", true}, {"name", ".."}}), R"({"ok":true})");
    EXPECT_EQ(call("meter.record", {{"id", meter.id}, {"on", false}, {"name", ""}}), R"({"ok":true})");
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_TRUE(entry.path().filename() == "Aufzeichnungen" || entry.path().filename() == "geheim.txt" ||
                    entry.is_directory())
            << entry.path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data / "Aufzeichnungen"), {}), 2)
        << "the recording named \"..\" lands inside the folder under the meter's name";
}

TEST_F(MeterRemoteActionsTest, SettingsAppliersReloadOnlyConfiguredMeters) {
    EXPECT_EQ(meterIDAfterPrefix("alarms." + meter.id, "alarms."), meter.id);
    EXPECT_EQ(meterIDAfterPrefix("alarms.kein-uuid", "alarms."), std::nullopt);
    EXPECT_TRUE(RemoteConfig::applied("alarms.kein-uuid")) << "stored and answered applied, nothing reloads";
    EXPECT_TRUE(RemoteConfig::applied("submeters." + Device::newID()));

    // A client's whole sub-meter list without the baseline the server already holds keeps it.
    auto& subMeters = store->monitor(meter.id)->subMeters();
    SubMeter held;
    held.name = "Catering";
    held.start = at(0);
    held.baseline = 1234.5;
    held.baselineNote = SubMeterStore::liveNote;
    subMeters.upsert(held);
    SubMeter lagging = held;
    lagging.baseline.reset();
    lagging.baselineNote.clear();
    lagging.name = "Catering Zelt";
    const auto written = encodeSubMeters({lagging}).dump();
    UserDefaults::standard().setData(SubMeterStore::keyFor(meter.id), std::vector<std::uint8_t>(written.begin(), written.end()));
    EXPECT_TRUE(RemoteConfig::applied(SubMeterStore::keyFor(meter.id)));
    ASSERT_EQ(subMeters.meters().size(), 1u);
    EXPECT_EQ(subMeters.meters()[0].name, "Catering Zelt");
    EXPECT_EQ(subMeters.meters()[0].baseline, 1234.5);

    // A new meter in the written list starts when it connects automatically.
    Device added;
    added.kind = ConnectionKind::demo;
    added.autoConnect = true;
    const auto list = nlohmann::ordered_json::array({meter.toJSON(), added.toJSON()}).dump();
    UserDefaults::standard().setData(DeviceStore::defaultsKey, std::vector<std::uint8_t>(list.begin(), list.end()));
    EXPECT_TRUE(RemoteConfig::applied(DeviceStore::defaultsKey));
    ASSERT_TRUE(store->device(added.id));
    EXPECT_TRUE(store->monitor(added.id)->isRunning());
}

// A client's write arrives as {"$data": base64} and stays so until the next start; the file read at
// a start gives data. Every meter setting is taken over in both forms, and an unreadable one is
// refused with the running lists kept.
TEST_F(MeterRemoteActionsTest, SettingsAppliersTakeBothDataFormsAndRefuseWhatTheyCannotRead) {
    const auto asBinary = [](const std::string& text) {
        return nlohmann::json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    const auto asDataObject = [](const std::string& text) { return nlohmann::json{{"$data", base64Encode(text)}}; };
    struct Form {
        const char* name;
        std::function<nlohmann::json(const std::string&)> wrap;
    };
    const std::vector<Form> forms{{"data", asBinary}, {"$data", asDataObject}};
    auto& defaults = UserDefaults::standard();
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        Device added;
        added.kind = ConnectionKind::demo;
        added.name = std::string("Zelt ") + form.name;
        added.autoConnect = false;
        defaults.set(DeviceStore::defaultsKey,
                     form.wrap(nlohmann::ordered_json::array({meter.toJSON(), added.toJSON()}).dump()));
        EXPECT_NO_THROW(RemoteConfig::applied(DeviceStore::defaultsKey));
        ASSERT_TRUE(store->device(added.id));
        EXPECT_EQ(store->device(added.id)->name, added.name);

        const Dashboard board = Dashboard::makeDefault(std::string("Übersicht ") + form.name, {meter.id}, false);
        defaults.set(DeviceStore::dashboardsKey, form.wrap(nlohmann::ordered_json::array({board.toJSON()}).dump()));
        EXPECT_NO_THROW(RemoteConfig::applied(DeviceStore::dashboardsKey));
        ASSERT_EQ(store->dashboards().size(), 1u);
        EXPECT_EQ(store->dashboards()[0].name, board.name);

        AlarmConfig alarms;
        AlarmRule rule;
        rule.threshold = 4711;
        alarms.rules.push_back(rule);
        defaults.set("alarms." + meter.id, form.wrap(alarms.toJSON().dump()));
        EXPECT_NO_THROW(RemoteConfig::applied("alarms." + meter.id));
        ASSERT_EQ(store->monitor(meter.id)->alarms().config().rules.size(), 1u);
        EXPECT_EQ(store->monitor(meter.id)->alarms().config().rules[0].threshold, 4711);
        store->monitor(meter.id)->alarms().remove(rule.id);

        struct Unreadable {
            std::string key, reason;
        };
        for (const auto& bad : std::vector<Unreadable>{
                 {DeviceStore::defaultsKey, "Messgeräteliste nicht lesbar – unverändert"},
                 {DeviceStore::dashboardsKey, "Dashboard-Liste nicht lesbar – unverändert"},
                 {"alarms." + meter.id, "Alarmeinstellungen nicht lesbar – unverändert"},
             }) {
            defaults.set(bad.key, form.wrap("kein JSON"));
            try {
                RemoteConfig::applied(bad.key);
                ADD_FAILURE() << bad.key << " answered as applied";
            } catch (const RemoteConfig::Refused& refused) {
                EXPECT_EQ(std::string(refused.what()), bad.reason);
            }
        }
        EXPECT_TRUE(store->device(added.id)) << "an unreadable list leaves the running one as it is";
        EXPECT_EQ(store->dashboards().size(), 1u);
    }
    defaults.set(DeviceStore::defaultsKey, nlohmann::json{{"$data", "kein base64!"}});
    EXPECT_THROW(RemoteConfig::applied(DeviceStore::defaultsKey), RemoteConfig::Refused);
}

}  // namespace
}  // namespace qv::test
