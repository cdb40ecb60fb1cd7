// The running program seen from outside: a stored meter is polled over Modbus TCP, a lost and
// regained connection lands in the meter's alarm log in the settings, a meter that cannot run does
// not stop the others, and a stop signal ends the program cleanly with its settings on disk.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Quorvantis/meters/Device.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusTCPServer.h"
#include "platform/Base64.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

const std::string tcpMeterID = "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8";
const std::string serialMeterID = "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9";

// The demo meter, counting the poll cycles (each cycle starts with a read of the main block).
class CountingMeter final : public qv::ModbusTransport {
public:
    std::vector<std::uint16_t> readRegisters(std::uint8_t function, std::uint16_t address,
                                             std::uint16_t count) override {
        if (address == 19000) ++cycles;
        return demo_.readRegisters(function, address, count);
    }
    void writeSingleRegister(std::uint16_t address, std::uint16_t value) override {
        demo_.writeSingleRegister(address, value);
    }
    void close() override {}

    std::atomic<int> cycles{0};

private:
    qv::DemoDevice demo_;
};

nlohmann::json meterRecord(const std::string& id, const std::string& name, qv::ConnectionKind kind, int port,
                           const std::string& serialPath) {
    qv::Device d;
    d.id = id;
    d.name = name;
    d.kind = kind;
    d.host = "127.0.0.1";
    d.port = port;
    d.serialPath = serialPath;
    d.pollInterval = 0.5;
    d.timeout = 0.5;
    d.autoConnect = true;
    return nlohmann::json::parse(d.toJSON().dump());
}

// Settings with the two meters, each reporting a lost connection after 1 s.
nlohmann::json settingsWith(int port) {
    const nlohmann::json devices = {meterRecord(tcpMeterID, "Bühne links", qv::ConnectionKind::tcp, port, ""),
                                    meterRecord(serialMeterID, "Dimmer-Rack", qv::ConnectionKind::rtu, 502, "/dev/ttyQVnichtvorhanden")};
    const nlohmann::json alarms = {{"rules", nlohmann::json::array()}, {"commLossEnabled", true}, {"commLossDelay", 1}};
    return {{"devices.v1", devices.dump()},
            {"alarms." + tcpMeterID, alarms.dump()},
            {"alarms." + serialMeterID, alarms.dump()}};
}

// The texts of a meter's stored alarm log, newest first; empty while there is none.
std::vector<std::string> alarmLog(const ProgramHome& home, const std::string& id) {
    std::vector<std::string> texts;
    const auto settings = home.readSettings();
    if (!settings) return texts;
    const auto it = settings->find("alarmlog." + id);
    if (it == settings->end() || !it->contains("$data")) return texts;
    const auto bytes = qv::base64Decode((*it)["$data"].get<std::string>());
    if (!bytes) return texts;
    const auto log = nlohmann::json::parse(std::string(bytes->begin(), bytes->end()), nullptr, false);
    if (!log.is_array()) return texts;
    for (const auto& event : log)
        if (event.is_object() && event.contains("text") && event["text"].is_string()) texts.push_back(event["text"]);
    return texts;
}

bool logHas(const ProgramHome& home, const std::string& id, const std::string& text) {
    for (const auto& line : alarmLog(home, id))
        if (line == text) return true;
    return false;
}

}  // namespace

TEST(ProgramRun, PollsStoredMetersAndLogsLostAndRegainedConnections) {
    auto meter = std::make_shared<CountingMeter>();
    auto server = std::make_unique<qv::ModbusTCPServer>(0, meter);
    server->run();
    const int port = server->port();

    ProgramHome home;
    home.writeSettings(settingsWith(port));
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});

    // Polled at the meter's interval of 0.5 s: several cycles within a few seconds, not a flood.
    ASSERT_TRUE(waitFor([&] { return meter->cycles >= 1; }, 15s)) << program.output();
    const int first = meter->cycles;
    std::this_thread::sleep_for(3s);
    const int cycles = meter->cycles - first;
    EXPECT_GE(cycles, 3) << program.output();
    EXPECT_LE(cycles, 12) << program.output();

    // The meter whose serial port does not exist reports its lost connection; the program runs on.
    EXPECT_TRUE(waitFor([&] { return logHas(home, serialMeterID, "Kommunikationsausfall – keine Antwort seit 1 s"); },
                        20s))
        << program.output();
    EXPECT_TRUE(program.running());

    server.reset();  // the meter goes silent
    EXPECT_TRUE(waitFor([&] { return logHas(home, tcpMeterID, "Kommunikationsausfall – keine Antwort seit 1 s"); },
                        20s))
        << program.output();

    server = std::make_unique<qv::ModbusTCPServer>(port, meter);
    server->run();
    EXPECT_TRUE(waitFor([&] { return logHas(home, tcpMeterID, "Kommunikation wiederhergestellt"); }, 30s))
        << program.output();

    EXPECT_EQ(program.terminate(SIGTERM, 2s), std::optional<int>(0)) << program.output();
}

TEST(ProgramRun, StopSignalsEndTheServerWithItsSettingsOnDisk) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ProgramHome home;
        home.writeSettings({{"eigener.wert", "bleibt"}});
        ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
        ASSERT_TRUE(waitFor([&] { return program.output().find("ohne Bildschirm") != std::string::npos; }, 15s))
            << program.output();
        // A change of the last moment (the start's own settings) is flushed by the quit steps.
        EXPECT_EQ(program.terminate(signal, 2s), std::optional<int>(0)) << signal << program.output();
        const auto settings = home.readSettings();
        ASSERT_TRUE(settings.has_value()) << signal;
        EXPECT_EQ(settings->value("eigener.wert", ""), "bleibt");
        EXPECT_TRUE(settings->contains("legacy.migrated")) << signal;
        for (const auto& entry : std::filesystem::directory_iterator(home.configFolder()))
            EXPECT_EQ(entry.path().extension(), ".json") << entry.path();
    }
}
