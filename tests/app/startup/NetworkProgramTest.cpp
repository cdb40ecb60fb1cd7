// The running program watches the lighting network: started headless with a stored network
// configuration that asks for it, it receives the lighting simulator's Art-Net and sACN and writes
// what it finds to its network event log.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sched.h>
#include <set>
#include <sstream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "support/ProgramProcess.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;

namespace {

// Whether nobody holds the UDP port (a plain bind, as another program would do it).
bool portFree(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// The lighting ports are fixed; a network namespace of its own keeps the test off the machine's
// network and away from other programs on these ports. Empty when the test can run.
std::string isolate() {
    if (::unshare(CLONE_NEWNET) == 0) {
        if (std::system("ip link set lo up") != 0) return "lo ließ sich im eigenen Netz-Namensraum nicht starten";
        return {};
    }
    const std::string why = std::string("kein eigener Netz-Namensraum (") + std::strerror(errno) + ")";
    if (!portFree(qv::LightingSimulator::artnetPort) || !portFree(qv::LightingSimulator::sacnPort))
        return why + " und die Ports 6454/5568 sind belegt";
    return {};
}

std::set<std::string> eventTexts(const std::filesystem::path& file) {
    std::set<std::string> texts;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.contains("text") && event["text"].is_string()) texts.insert(event["text"]);
    }
    return texts;
}

}  // namespace

TEST(NetworkProgram, HeadlessServerFindsTheSimulatedUniversesInItsEventLog) {
    if (const auto reason = isolate(); !reason.empty()) GTEST_SKIP() << reason;

    ProgramHome home;
    home.writeSettings({{"network.v1", {{"autoStart", true}, {"liveDefaults", true}}}});
    qv::LightingSimulator simulator;
    simulator.run();
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const auto log = home.root() / "data" / "Quorvantis" / "Netzwerk-Protokoll.jsonl";

    std::set<std::string> expected{"Überwachung gestartet auf ", "Art-Net-Node gefunden: SIM Node (127.0.0.50)"};
    for (int u = 0; u < 4; ++u) {
        expected.insert("Quelle aktiv: Art-Net " + std::to_string(qv::LightingSimulator::artnetStart + u) +
                        " · 127.0.0.1 (127.0.0.1)");
        expected.insert("Quelle aktiv: sACN " + std::to_string(qv::LightingSimulator::sacnStart + u) + " · " +
                        std::string(qv::LightingSimulator::sourceA) + " (127.0.0.1)");
    }
    auto missing = [&] {
        const auto found = eventTexts(log);
        std::string rest;
        for (const auto& text : expected)
            if (!found.count(text)) rest += "\n  " + text;
        return rest;
    };
    EXPECT_TRUE(waitFor([&] { return missing().empty(); }, 20s)) << "fehlt:" << missing() << "\n" << program.output();
    simulator.stop();
    EXPECT_EQ(program.terminate(SIGTERM, 5s), std::optional<int>(0)) << program.output();
}
