// The meter commands (raw reads, min/max resets, clearing the meter's own memory, disconnecting)
// against the demo meter over Modbus TCP, and what every command does in client mode.
#include "MeterTestSupport.h"

#include "Quorvantis/meters/MeterRemoteState.h"
#include "Quorvantis/remote/RemoteClient.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

class MeterCommandsTest : public MeterFixture {
protected:
    MeterServer server;

    struct Outcome {
        bool done = false;
        std::vector<std::uint16_t> words;
        std::exception_ptr error;
    };

    Outcome readRaw(DeviceMonitor& monitor, std::uint8_t function, std::uint16_t address, std::uint16_t count) {
        Outcome out;
        monitor.readRaw(function, address, count, [&](std::vector<std::uint16_t> words, std::exception_ptr error) {
            out = {true, std::move(words), error};
        });
        EXPECT_TRUE(waitFor([&] { return out.done; }));
        return out;
    }

    Outcome clear(DeviceMonitor& monitor) {
        Outcome out;
        monitor.clearDeviceMinMax([&](std::exception_ptr error) { out = {true, {}, error}; });
        EXPECT_TRUE(waitFor([&] { return out.done; }));
        return out;
    }

    static std::optional<ModbusError> modbusError(std::exception_ptr error) {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const ModbusError& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

TEST_F(MeterCommandsTest, RawReadOnAStoppedMeterUsesAConnectionOfItsOwn) {
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    const auto good = readRaw(*monitor, 3, 19000, 4);
    EXPECT_FALSE(good.error);
    EXPECT_EQ(good.words.size(), 4u);
    EXPECT_EQ(server.meter().takeLog(), (std::vector<MeterRequest>{{3, 19000, 4}}));
    EXPECT_FALSE(monitor->isRunning());

    const auto refused = readRaw(*monitor, 4, 1, 2);  // the demo meter refuses this address
    const auto error = modbusError(refused.error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ModbusError::Kind::exception);
    EXPECT_EQ(monitor->status(), MeterStatus::idle()) << "ein Rohzugriff ändert den Zustand nicht";
}

TEST_F(MeterCommandsTest, RawReadOnARunningMeterQueuesBehindThePollLoop) {
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    monitor->start();
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 1; }));
    server.meter().takeLog();
    const auto out = readRaw(*monitor, 3, 800, 2);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(server.meter().takeLog(), (std::vector<MeterRequest>{{3, 800, 2}}));
    loop.advance(1s);
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 2; })) << "die Verbindung bleibt offen";
    monitor->stop();
}

TEST_F(MeterCommandsTest, ResetMinMaxRestartsFromTheCurrentValues) {
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    monitor->applyValues({{19000, 230}, {19002, 231}}, at(1), 0);
    monitor->applyValues({{19000, 228}}, at(2), 0);
    fake.advance(10s);
    monitor->resetMinMax();
    EXPECT_EQ(monitor->minValues(), monitor->values());
    EXPECT_EQ(monitor->maxValues(), monitor->values());
    EXPECT_EQ(monitor->minTimes().size(), 1u) << "19002 fällt heraus";
    EXPECT_EQ(monitor->minTimes().at(19000), fake.now());
    EXPECT_EQ(monitor->maxTimes().at(19000), fake.now());
    EXPECT_EQ(monitor->minMaxSince(), fake.now());

    monitor->applyValues({}, at(20), 0);
    monitor->resetMinMax();
    EXPECT_TRUE(monitor->minValues().empty());
    EXPECT_TRUE(monitor->maxTimes().empty());
    EXPECT_EQ(monitor->minMaxSince(), fake.now());
}

TEST_F(MeterCommandsTest, ClearingTheMetersMemoryWritesRegister506AndReadsItAgain) {
    server.meter().minMaxMemory = true;
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    monitor->start();
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 1; }));
    ASSERT_FALSE(monitor->deviceMinMax().empty());
    loop.advance(1s);
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 2; }));
    server.meter().takeLog();

    const auto out = clear(*monitor);
    EXPECT_FALSE(out.error);
    EXPECT_TRUE(monitor->deviceMinMax().empty());
    EXPECT_EQ(server.meter().takeLog(), (std::vector<MeterRequest>{{6, 506, 1, true}}));

    loop.advance(1s);  // cycle 3 is no min/max cycle, but the cleared memory is read again
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 3; }));
    const auto log = server.meter().takeLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const MeterRequest& r) { return r.address == 2578; }));
    EXPECT_FALSE(monitor->deviceMinMax().empty());
    loop.advance(1s);
    ASSERT_TRUE(waitFor([&] { return monitor->okCount() == 4; }));
    for (const auto& r : server.meter().takeLog()) EXPECT_NE(r.address, 2578) << "nur einmal nachgelesen";
    monitor->stop();
}

TEST_F(MeterCommandsTest, ClearingIsSkippedWhereTheMeterMustNotBeWritten) {
    struct Case {
        const char* what;
        ConnectionKind kind;
        const char* profile;
    };
    const Case cases[] = {
        {"Demo-Gerät", ConnectionKind::demo, "janitza-umg"},
        {"nur lesen", ConnectionKind::tcp, "quorvantis-usb-bridge"},
        {"fremdes Profil", ConnectionKind::tcp, "eastron-sdm630"},
    };
    for (const auto& c : cases) {
        auto device = tcpMeter(server.port());
        device.kind = c.kind;
        device.profileID = c.profile;
        auto monitor = DeviceMonitor::make(device);
        monitor->applyValues({{19000, 230}}, at(1), 0);
        const auto out = clear(*monitor);
        EXPECT_FALSE(out.error) << c.what;
        EXPECT_TRUE(server.meter().takeLog().empty()) << c.what;
    }
}

TEST_F(MeterCommandsTest, FailedClearingKeepsTheMemoryState) {
    auto device = tcpMeter(server.port(), 1, 0.2);
    server.server().stop();  // nothing listens any more
    auto monitor = DeviceMonitor::make(device);
    const auto out = clear(*monitor);
    ASSERT_TRUE(out.error);
    EXPECT_TRUE(modbusError(out.error));
    EXPECT_TRUE(monitor->deviceMinMax().empty());
}

TEST_F(MeterCommandsTest, ClientModeSendsEveryCommandToTheServer) {
    clientMode->set(true);
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    const auto id = monitor->device().id;
    monitor->start();
    monitor->stop();
    monitor->resetMinMax();
    monitor->disconnectByUser();
    monitor->clearHistory();
    monitor->startRecording("/tmp/irgendwo/Messung.csv");
    monitor->stopRecording();
    std::vector<std::string> sent;
    for (const auto& a : actions.sent) sent.push_back(a.name + " " + a.payload.dump());
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "meter.connect {\"id\":\"" + id + "\"}",
                        "meter.disconnect {\"id\":\"" + id + "\"}",
                        "meter.resetMinMax {\"id\":\"" + id + "\"}",
                        "meter.disconnect {\"id\":\"" + id + "\",\"persist\":true}",
                        "meter.clearHistory {\"id\":\"" + id + "\"}",
                        "meter.record {\"id\":\"" + id + "\",\"name\":\"Messung.csv\",\"on\":true}",
                        "meter.record {\"id\":\"" + id + "\",\"name\":\"\",\"on\":false}",
                    }));
    EXPECT_EQ(monitor->status(), MeterStatus::idle());
    EXPECT_FALSE(monitor->recordingURL());
    EXPECT_EQ(server.server().requests(), 0u) << "ein Client liest kein Messgerät";
}

TEST_F(MeterCommandsTest, ClientModeAwaitsTheServersAnswer) {
    clientMode->set(true);
    std::vector<std::string> asked;
    MeterHooks::shared().remoteAction = [&](const std::string& name, const nlohmann::json& payload,
                                            MeterHooks::ActionDone done) {
        asked.push_back(name + " " + payload.dump());
        if (name == "meter.readRaw") return done(std::string("[1,65535,0]"), nullptr);
        if (payload.value("confirm", false)) return done(std::string("{\"ok\":true}"), nullptr);
        done(std::nullopt, std::make_exception_ptr(std::runtime_error("Aktion nicht erlaubt")));
    };
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    MeterRemoteState state;
    state.deviceID = monitor->device().id;
    state.deviceMinMax[19000] = DeviceExtreme{228.0, std::nullopt, 233.0, std::nullopt};
    monitor->applyRemote(state);
    ASSERT_FALSE(monitor->deviceMinMax().empty());

    const auto words = readRaw(*monitor, 3, 19000, 3);
    EXPECT_FALSE(words.error);
    EXPECT_EQ(words.words, (std::vector<std::uint16_t>{1, 65535, 0}));
    const auto cleared = clear(*monitor);
    EXPECT_FALSE(cleared.error);
    EXPECT_TRUE(monitor->deviceMinMax().empty()) << "sofort, vor dem nächsten Spiegelstand";
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "meter.readRaw {\"address\":19000,\"count\":3,\"function\":3,\"id\":\"" + state.deviceID + "\"}");
    EXPECT_EQ(asked[1], "meter.clearDeviceMinMax {\"confirm\":true,\"id\":\"" + state.deviceID + "\"}");
}

TEST_F(MeterCommandsTest, ClientRefusesARegisterReplyOfAnotherLength) {
    clientMode->set(true);
    std::string reply;
    MeterHooks::shared().remoteAction = [&](const std::string&, const nlohmann::json&, MeterHooks::ActionDone done) {
        done(reply, nullptr);
    };
    auto monitor = DeviceMonitor::make(tcpMeter(server.port()));
    const struct {
        const char* reply;
        const char* error;  // empty: the words arrive
    } cases[] = {
        {"[7,8]", ""},
        {"[7]", "Antwort enthält 1 statt 2 Register"},
        {"[]", "Antwort enthält 0 statt 2 Register"},
        {"[7,8,9]", "Antwort enthält 3 statt 2 Register"},
    };
    for (const auto& c : cases) {
        reply = c.reply;
        const auto out = readRaw(*monitor, 3, 19000, 2);
        EXPECT_EQ(RemoteClient::errorText(out.error), c.error) << c.reply;
        if (!out.error) EXPECT_EQ(out.words, (std::vector<std::uint16_t>{7, 8}));
        else EXPECT_TRUE(out.words.empty()) << c.reply;
    }
}

}  // namespace
}  // namespace qv::test
