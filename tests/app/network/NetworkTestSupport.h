#pragma once
// Shared fixture of the network monitor tests: virtual time on a run loop, empty settings, a
// recording action sender, made-up host adapters and free UDP ports for the receivers.
#include <gtest/gtest.h>

#include <memory>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>
#include <optional>

#include "NetCore/net/UDPSocket.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/base/ToolMode.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv::test {

struct RecordedActions : RemoteActionSender {
    std::vector<std::string> names;
    void send(const std::string& name, const nlohmann::json& payload) override {
        names.push_back(name + (payload == nlohmann::json::object() ? "" : " " + payload.dump()));
    }
};

inline NetInterface adapter(std::string name, std::uint32_t index, std::string address, std::string hardwarePort = "Ethernet",
                            std::string netmask = "255.255.255.0") {
    const auto ip = NetInterface::ipToUInt32(address).value_or(0);
    const auto mask = NetInterface::ipToUInt32(netmask).value_or(0);
    return NetInterface(name, index, address, netmask, NetInterface::uint32ToIP((ip & mask) | ~mask), false,
                        hardwarePort == "WLAN" ? "WLAN" : "Ethernet " + name, hardwarePort);
}

// Five ports nobody holds right now (the system chose them).
inline NetworkMonitor::Ports freePorts() {
    std::vector<std::unique_ptr<UDPSocket>> held;
    std::uint16_t chosen[5];
    for (auto& port : chosen) {
        held.push_back(std::make_unique<UDPSocket>(0, "probe", "127.0.0.1"));
        port = held.back()->port();
    }
    return {chosen[0], chosen[1], chosen[2], chosen[3], chosen[4]};
}

class NetworkFixture : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    FakeClock fake;
    ScopedClock useClock{fake};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    RecordedActions actions;
    // Interface indices no real adapter has, so that nothing a test sends leaves the machine.
    std::vector<NetInterface> hostAdapters{adapter("eth0", 9002, "10.0.0.5"),
                                           adapter("wlan0", 9003, "192.168.1.5", "WLAN")};
    std::filesystem::path data;
    const std::string key = "test.network.v1";

    void SetUp() override {
        data = std::filesystem::temp_directory_path() /
               ("qv-network-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        auto& defaults = UserDefaults::standard();
        for (const auto& k : defaults.keys()) defaults.remove(k);
        clientMode.emplace(false);
        ToolMode::setActive(false);
        RemoteActionSender::install(&actions);
        NetworkMonitor::setInterfaceListerForTests([this] { return hostAdapters; });
    }

    void TearDown() override {
        NetworkMonitor::setInterfaceListerForTests(nullptr);
        RemoteActionSender::install(nullptr);
        clientMode.reset();
        ToolMode::setActive(false);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    static std::vector<std::string> texts(const NetworkMonitor& monitor) {
        std::vector<std::string> result;
        for (auto it = monitor.events().rbegin(); it != monitor.events().rend(); ++it) result.push_back(it->text);
        return result;
    }
};

// The fixture with one monitor under the test key on free ports, dropped before the fixture ends.
class MonitorFixture : public NetworkFixture {
protected:
    std::unique_ptr<NetworkMonitor> monitor;
    void SetUp() override {
        NetworkFixture::SetUp();
        monitor = std::make_unique<NetworkMonitor>(key, freePorts());
    }
    void TearDown() override {
        monitor.reset();
        NetworkFixture::TearDown();
    }
};

}  // namespace qv::test
