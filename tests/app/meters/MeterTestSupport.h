#pragma once
// Shared helpers of the meter tests: the demo meter behind a Modbus TCP server on 127.0.0.1 with a
// log of every request it answers, and a fixture with virtual time on a run loop, a temporary data
// folder, empty settings and no installed consumers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/base/ToolMode.h"
#include "Quorvantis/base/ClientMode.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTCPServer.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv::test {

// A register read or write the meter received.
struct MeterRequest {
    std::uint8_t function;
    int address;
    int count;  // for a write: the value
    bool write = false;
    bool operator==(const MeterRequest&) const = default;
};

// The demo meter with a request log and a few switches: identity registers, a min/max memory, a
// block that answers late, a block that answers with a Modbus exception, and answers for any
// address (for foreign profiles).
class LoggingMeter final : public ModbusTransport {
public:
    std::vector<std::uint16_t> readRegisters(std::uint8_t function, std::uint16_t address,
                                             std::uint16_t count) override {
        int delayMs = 0;
        {
            std::lock_guard lock(mutex_);
            log_.push_back({function, address, count});
            if (address == slowBlock) delayMs = slowMs;
        }
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (refused.count(address)) throw ModbusError::exception(2);
        if (identity && address == 754) return {0x0001, 0x86A0};  // serial 100000
        if (identity && address == 750) return {510};
        if (minMaxMemory && ((address >= 2578 && address < 3500) || (address >= 10349 && address < 10600)))
            return std::vector<std::uint16_t>(count, address < 10000 ? 0x4366 : 0x0000);  // 230.0 / 0
        if (anyAddress && !(address >= 19000 && address < 19122))
            return std::vector<std::uint16_t>(count, 0x4366);  // 230.0 in every float pair
        return demo_.readRegisters(function, address, count);
    }
    void writeSingleRegister(std::uint16_t address, std::uint16_t value) override {
        std::lock_guard lock(mutex_);
        log_.push_back({6, address, value, true});
    }
    void close() override {}

    std::vector<MeterRequest> takeLog() {
        std::lock_guard lock(mutex_);
        return std::exchange(log_, {});
    }

    bool identity = false;
    bool minMaxMemory = false;
    bool anyAddress = false;
    std::set<int> refused;
    int slowBlock = -1;
    int slowMs = 0;

private:
    std::mutex mutex_;
    std::vector<MeterRequest> log_;
    DemoDevice demo_;
};

class MeterServer {
public:
    MeterServer() : meter_(std::make_shared<LoggingMeter>()), server_(0, meter_, 30) { server_.run(); }
    LoggingMeter& meter() { return *meter_; }
    ModbusTCPServer& server() { return server_; }
    std::uint16_t port() const { return server_.port(); }

private:
    std::shared_ptr<LoggingMeter> meter_;
    ModbusTCPServer server_;
};

// A history series as a plain list, oldest first, to compare whole series.
inline std::vector<Sample> samples(const MeterHistory::Series& series) { return {series.begin(), series.end()}; }

// A remote action's answer as one text: its bytes, or "Fehler: " and the error's text.
inline std::string actionAnswerText(const std::optional<std::string>& bytes, std::exception_ptr error) {
    if (!error) return bytes.value_or("");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return std::string("Fehler: ") + e.what();
    }
    return "Fehler";
}

struct SentAction {
    std::string name;
    nlohmann::json payload;
};

struct RecordingSender : RemoteActionSender {
    std::vector<SentAction> sent;
    void send(const std::string& name, const nlohmann::json& payload) override { sent.push_back({name, payload}); }
};

class MeterFixture : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    FakeClock fake;
    ScopedClock useFake{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    RecordingSender actions;
    std::filesystem::path data;

    void SetUp() override {
        data = std::filesystem::temp_directory_path() /
               ("qv-meters-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        ::setenv("QUORVANTIS_DATA", data.c_str(), 1);
        auto& defaults = UserDefaults::standard();
        for (const auto& key : defaults.keys()) defaults.remove(key);
        clientMode.emplace(false);
        ToolMode::setActive(false);
        MeterHooks::shared() = MeterHooks{};
        AlarmEngine::silent = true;
        RemoteActionSender::install(&actions);
    }

    void TearDown() override {
        RemoteActionSender::install(nullptr);
        MeterHooks::shared() = MeterHooks{};
        clientMode.reset();
        ToolMode::setActive(false);
        AlarmEngine::silent = false;
        ::unsetenv("QUORVANTIS_DATA");
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    // Runs the loop until `done` (real time bounded; virtual time does not move).
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return loop.runUntil(done, limit);
    }

    // A Modbus TCP meter on the test server.
    static Device tcpMeter(std::uint16_t port, double interval = 1, double timeout = 1) {
        Device d;
        d.name = "Hauptverteiler";
        d.kind = ConnectionKind::tcp;
        d.host = "127.0.0.1";
        d.port = port;
        d.pollInterval = interval;
        d.timeout = timeout;
        return d;
    }

    Clock::WallTime at(double seconds) const { return start + fromSeconds(seconds); }
    const Clock::WallTime start = fake.now();
};

}  // namespace qv::test
