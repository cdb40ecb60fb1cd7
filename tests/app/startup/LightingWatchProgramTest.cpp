// The headless program's lighting watch and web app seen from outside: its start message names
// the web app's addresses, the watch starts by itself only when the stored network configuration
// asks for it, /api/dmx then carries the simulator's channel values, and a universe that stops
// after a run is reported as a lighting problem.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <regex>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "platform/Base64.h"
#include "support/IsolatedNetwork.h"
#include "support/LoopbackConnect.h"
#include "support/LoopbackServer.h"
#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

nlohmann::json webSettings(std::uint16_t port, bool allowLAN) {
    const std::string record = nlohmann::json{{"enabled", true}, {"port", port}, {"allowLAN", allowLAN}}.dump();
    return {{"$data", qv::base64Encode(record)}};
}

// The port of the first "Web-App: http://127.0.0.1:<port>/" line of the output, once there is one.
std::optional<std::uint16_t> webPort(const std::string& output) {
    static const std::regex line(R"(Web-App: http://127\.0\.0\.1:(\d+)/\n)");
    std::smatch match;
    if (!std::regex_search(output, match, line)) return std::nullopt;
    return static_cast<std::uint16_t>(std::stoi(match[1]));
}

// GET on 127.0.0.1:port; the body parsed as JSON (discarded when there is no whole answer).
nlohmann::json getJSON(std::uint16_t port, const std::string& target) {
    const std::string bytes = qvtest::exchangeFrom(
        "127.0.0.1", port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n", 10s);
    const auto body = bytes.find("\r\n\r\n");
    if (body == std::string::npos) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(bytes.substr(body + 4), nullptr, false);
}

// A stored settings value as JSON: a record kept as data ({"$data": base64}) or written as is.
nlohmann::json storedRecord(const nlohmann::json& value) {
    if (!value.is_object() || !value.contains("$data")) return value;
    const auto bytes = qv::base64Decode(value.value("$data", std::string()));
    if (!bytes) return nullptr;
    auto parsed = nlohmann::json::parse(std::string(bytes->begin(), bytes->end()), nullptr, false);
    return parsed.is_discarded() ? nlohmann::json(nullptr) : parsed;
}

// Whether this network has the IPv6 loopback address (a kernel may run without IPv6).
bool ipv6Loopback() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

const std::string sacnUniverse = "/api/dmx?u=sACN:" + std::to_string(qv::LightingSimulator::sacnStart);

}  // namespace

// Started on a free loopback port, the program names the web app's address in its start message.
TEST(LightingWatchProgram, TheStartMessageNamesTheWebAppAddress) {
    ProgramHome home;
    const auto port = qvtest::freeLoopbackPort();
    ASSERT_NE(port, 0);
    home.writeSettings({{"web.v1", webSettings(port, false)}});
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const std::string line = "Web-App: http://127.0.0.1:" + std::to_string(port) + "/\n";
    EXPECT_TRUE(waitFor([&] { return program.output().find(line) != std::string::npos; }, 20s)) << program.output();
    // The address named is the one that answers.
    EXPECT_EQ(getJSON(port, "/api/info").is_discarded(), false);
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}

// Reachable from the whole network, the program lists the machine's addresses; in a network
// namespace of its own the machine has only its loopback addresses, so nothing leaves the test.
TEST(LightingWatchProgram, AListenerOnEveryAddressListsTheMachinesAddresses) {
    if (::unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "kein eigener Netz-Namensraum";
    if (std::system("ip link set lo up") != 0) GTEST_SKIP() << "lo ließ sich im eigenen Netz-Namensraum nicht starten";
    ProgramHome home;
    const auto port = qvtest::freeLoopbackPort();
    ASSERT_NE(port, 0);
    home.writeSettings({{"web.v1", webSettings(port, true)}});
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const std::string p = std::to_string(port);
    const std::string v4 = "Web-App: http://127.0.0.1:" + p + "/\n";
    EXPECT_TRUE(waitFor([&] { return program.output().find(v4) != std::string::npos; }, 20s)) << program.output();
    if (ipv6Loopback())
        EXPECT_NE(program.output().find("Web-App: http://[::1]:" + p + "/\n"), std::string::npos) << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}

// The watch starts with the program only when "network.v1" has autoStart; then /api/dmx answers
// the simulator's values, and without it the program hears nothing while the simulator sends.
TEST(LightingWatchProgram, TheWatchStartsAsTheStoredConfigurationSays) {
    if (const auto reason = qvtest::isolateNetwork({qv::LightingSimulator::artnetPort, qv::LightingSimulator::sacnPort});
        !reason.empty())
        GTEST_SKIP() << reason;
    qv::LightingSimulator simulator;
    simulator.run();

    struct Case {
        const char* name;
        nlohmann::json network;  // "network.v1"; null: none stored
        bool running;
    };
    const Case cases[] = {
        {"autoStart on", {{"autoStart", true}}, true},
        {"autoStart off", {{"autoStart", false}}, false},
        {"nothing stored", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramHome home;
        nlohmann::json settings = {{"web.v1", ProgramHome::loopbackWebSettings()}};
        if (!c.network.is_null()) settings["network.v1"] = c.network;
        home.writeSettings(settings);
        ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
        std::optional<std::uint16_t> port;
        ASSERT_TRUE(waitFor([&] { return (port = webPort(program.output())).has_value(); }, 20s)) << program.output();

        if (c.running) {
            nlohmann::json dmx;
            EXPECT_TRUE(waitFor([&] {
                dmx = getJSON(*port, sacnUniverse);
                return !dmx.is_discarded() && dmx["data"].size() == 512;
            }, 20s)) << dmx.dump();
            ASSERT_FALSE(dmx.is_discarded());
            ASSERT_FALSE(dmx["sources"].empty()) << dmx.dump();
            EXPECT_EQ(dmx["sources"][0]["ip"], "127.0.0.1");
            EXPECT_EQ(dmx["sources"][0]["name"], std::string(qv::LightingSimulator::sourceA));
            EXPECT_EQ(dmx["source"], dmx["sources"][0]["id"]);
        } else {
            // The simulator's packets arrive every 40 ms: a listening watch would have them by now.
            std::this_thread::sleep_for(1s);
            const auto dmx = getJSON(*port, sacnUniverse);
            ASSERT_FALSE(dmx.is_discarded());
            EXPECT_TRUE(dmx["data"].empty()) << dmx.dump();
            EXPECT_TRUE(dmx["sources"].empty()) << dmx.dump();
        }
        const auto overview = getJSON(*port, "/api/overview");
        ASSERT_FALSE(overview.is_discarded());
        EXPECT_EQ(overview["running"], c.running);
        EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
        // The program writes its configuration back as it read it: starting never switches autoStart on.
        const auto stored = home.readSettings();
        ASSERT_TRUE(stored.has_value());
        if (stored->contains("network.v1")) {
            const auto network = storedRecord(stored->at("network.v1"));
            ASSERT_TRUE(network.is_object()) << stored->dump();
            EXPECT_EQ(network.value("autoStart", false), c.running) << network.dump();
        }
    }
    simulator.stop();
}

// A universe that ran and stops is a lighting problem ("Licht") in the web app's overview.
TEST(LightingWatchProgram, AUniverseThatStopsIsALightingProblem) {
    if (const auto reason = qvtest::isolateNetwork({qv::LightingSimulator::artnetPort, qv::LightingSimulator::sacnPort});
        !reason.empty())
        GTEST_SKIP() << reason;
    qv::LightingSimulator simulator;
    simulator.run();
    ProgramHome home;
    home.writeSettings({{"web.v1", ProgramHome::loopbackWebSettings()}, {"network.v1", {{"autoStart", true}}}});
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    std::optional<std::uint16_t> port;
    ASSERT_TRUE(waitFor([&] { return (port = webPort(program.output())).has_value(); }, 20s)) << program.output();
    ASSERT_TRUE(waitFor([&] { return getJSON(*port, sacnUniverse)["data"].size() == 512; }, 20s));
    // Only a universe that has run for 10 s counts as lost when it stops.
    std::this_thread::sleep_for(11s);
    simulator.stop();

    nlohmann::json lost;
    const auto findLost = [&] {
        const auto overview = getJSON(*port, "/api/overview");
        if (overview.is_discarded()) return false;
        for (const auto& problem : overview["problems"])
            if (problem.value("id", "") == "dmx/lost/127.0.0.1") lost = problem;
        return !lost.is_null();
    };
    ASSERT_TRUE(waitFor(findLost, 30s)) << getJSON(*port, "/api/overview").dump();
    EXPECT_EQ(lost["area"], "Licht") << lost.dump();
    EXPECT_NE(lost.value("text", "").find("keine Daten mehr (lief vorher)"), std::string::npos) << lost.dump();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
