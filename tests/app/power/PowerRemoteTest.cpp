// The server's meter commands: installed once, acting on the newest store, refusing unknown meters.
#include <gtest/gtest.h>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/meters/MeterPayloads.h"
#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/power/PowerRemote.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "app/meters/MeterTestSupport.h"

namespace {

class PowerRemoteTest : public qv::test::MeterFixture {
protected:
    // The answer's bytes, or "Fehler: " and the error's text.
    static std::string call(const std::string& name, const std::string& payload) {
        std::string result = "keine Antwort";
        qv::RemoteActions::handle(name, payload, [&](std::optional<std::string> bytes, std::exception_ptr error) {
            result = qv::test::actionAnswerText(bytes, error);
        });
        return result;
    }
};

}  // namespace

TEST_F(PowerRemoteTest, CommandsActOnTheNewestStoreAndAreInstalledOnce) {
    qv::Device meter;
    meter.kind = qv::ConnectionKind::demo;
    const auto list = nlohmann::ordered_json::array({meter.toJSON()}).dump();
    qv::UserDefaults::standard().setData(qv::DeviceStore::defaultsKey, std::vector<std::uint8_t>(list.begin(), list.end()));
    qv::DeviceStore first, second;
    qv::PowerRemote::registerStore(first);
    qv::PowerRemote::registerStore(second);
    EXPECT_EQ(qv::PowerRemote::installCount(), 1);

    EXPECT_EQ(call("meter.connect", qv::MeterRef{meter.id}.toJSON().dump()), R"({"ok":true})");
    EXPECT_TRUE(second.monitor(meter.id)->isRunning());
    EXPECT_FALSE(first.monitor(meter.id)->isRunning());
    EXPECT_EQ(call("meter.disconnect", qv::MeterRef{meter.id}.toJSON().dump()), R"({"ok":true})");
    EXPECT_FALSE(second.monitor(meter.id)->isRunning());
    EXPECT_TRUE(second.device(meter.id)->autoConnect);  // without "persist" the choice stays

    EXPECT_EQ(call("meter.connect", qv::MeterRef{qv::Device::newID()}.toJSON().dump()),
              "Fehler: Messgerät auf dem Server unbekannt");
    EXPECT_EQ(call("meter.clearDeviceMinMax", qv::MeterWriteConfirm{meter.id, false}.toJSON().dump()),
              "Fehler: Aktion wirkt ins Gerät bzw. ins Show-Netz und braucht eine ausdrückliche Bestätigung");
    EXPECT_EQ(call("meter.gibtsnicht", "{}"), "Fehler: Unbekannte Aktion: meter.gibtsnicht");
    qv::PowerRemote::forget(first);
    qv::PowerRemote::forget(second);
    EXPECT_EQ(call("meter.connect", qv::MeterRef{meter.id}.toJSON().dump()), "Fehler: Messgerät auf dem Server unbekannt");
}

TEST_F(PowerRemoteTest, AlarmAcknowledgementFromAClientMarksTheEventOnTheServer) {
    qv::Device meter;
    meter.kind = qv::ConnectionKind::demo;
    const auto list = nlohmann::ordered_json::array({meter.toJSON()}).dump();
    qv::UserDefaults::standard().setData(qv::DeviceStore::defaultsKey, std::vector<std::uint8_t>(list.begin(), list.end()));
    qv::AlarmEvent raised;
    const auto log = nlohmann::ordered_json::array({raised.toJSON()}).dump();
    qv::UserDefaults::standard().setData("alarmlog." + meter.id, std::vector<std::uint8_t>(log.begin(), log.end()));
    qv::DeviceStore store;
    qv::PowerRemote::registerStore(store);
    auto& engine = store.monitor(meter.id)->alarms();
    ASSERT_EQ(engine.unacknowledgedCount(), 1);

    EXPECT_EQ(call("alarms.ack", qv::AlarmAck{meter.id, qv::Device::newID()}.toJSON().dump()), R"({"ok":true})");
    EXPECT_EQ(engine.unacknowledgedCount(), 1) << "an unknown event changes nothing";
    EXPECT_EQ(call("alarms.ack", R"({"id":")" + meter.id + R"("})"), "Fehler: Nutzdaten ungültig");
    EXPECT_EQ(call("alarms.ack", qv::AlarmAck{qv::Device::newID(), raised.id}.toJSON().dump()),
              "Fehler: Messgerät auf dem Server unbekannt");
    EXPECT_EQ(call("alarms.ack", qv::AlarmAck{meter.id, raised.id}.toJSON().dump()), R"({"ok":true})");
    EXPECT_EQ(engine.unacknowledgedCount(), 0);
    qv::PowerRemote::forget(store);
}

TEST_F(PowerRemoteTest, SeriesActionRefusesFarOutRanges) {
    qv::EnergySeries::registerRemote(false);
    EXPECT_EQ(call("energie.reihen", R"({"from":0,"to":1e300,"step":900})"), "Fehler: Zeitraum ungültig");
    EXPECT_EQ(call("energie.reihen", R"({"from":0,"to":60,"step":59})"), "Fehler: Zeitraum ungültig");
    EXPECT_EQ(call("energie.reihen", R"({"from":0})").rfind("Fehler: ", 0), 0u);
}

TEST_F(PowerRemoteTest, HistoryActionAnswersTheSamplesAfterSince) {
    qv::Device meter;
    meter.kind = qv::ConnectionKind::demo;
    qv::DeviceStore store;
    store.add(meter);
    qv::PowerRemote::registerStore(store);
    for (double seconds : {10.0, 20.0, 30.0}) {
        qv::MeterRemoteState state;
        state.deviceID = meter.id;
        state.values[19000] = 230 + seconds / 10;
        state.lastUpdate = at(seconds);
        store.monitor(meter.id)->applyRemote(state);
    }
    const auto since = qv::MeterHistoryRequest{meter.id, at(20)}.toJSON().dump();
    const auto answer = qv::MeterHistoryRemoteState::fromJSON(nlohmann::json::parse(call("meter.history", since)));
    ASSERT_EQ(answer.history.at(19000).size(), 1u) << "a sample exactly at since is not sent";
    EXPECT_EQ(answer.history.at(19000)[0].value, 233);
    const auto whole = nlohmann::json::parse(call("meter.history", qv::MeterRef{meter.id}.toJSON().dump()));
    EXPECT_EQ(qv::MeterHistoryRemoteState::fromJSON(whole).history.at(19000).size(), 3u);

    EXPECT_EQ(call("meter.history", qv::MeterRef{qv::Device::newID()}.toJSON().dump()),
              "Fehler: Messgerät auf dem Server unbekannt");
    EXPECT_EQ(call("meter.history", R"({"id":"Hauptverteiler"})").rfind("Fehler: ", 0), 0u);
    qv::PowerRemote::forget(store);
}
