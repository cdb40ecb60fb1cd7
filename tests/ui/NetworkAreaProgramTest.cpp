// The real desktop program's network and lighting areas seen from outside, in a network namespace
// of its own: two adapters share one subnet, a switch simulator answers SNMP on loopback, a lighting
// simulator announces an Art-Net node and sends DMX with two consoles in conflict on one sACN
// universe, and a device at a documentation address stays silent. The program
// runs under a virtual display and writes its snapshots; the test reads their texts.
//
// The outer test makes the namespace and its adapters and runs this test program again inside it;
// the inner part starts the simulators and the program there and checks what the program shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetCore/net/Ping.h"
#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/NetConfig.h"
#include "support/NetNamespace.h"
#include "support/ProgramProcess.h"
#include "support/SnapshotRun.h"
#include "support/VirtualDisplay.h"
#include "support/WaitFor.h"

namespace qv::network_area_program_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* insideVariable = "QV_NETWORK_AREA_NAMESPACE";
constexpr const char* switchName = "Core-Switch";
constexpr const char* silentName = "Stumm";
constexpr const char* silentIP = "192.0.2.1";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool hasLine(const std::string& text, const std::string& line) {
    const auto lines = linesOf(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The line after the first line that reads `line`, or none.
std::optional<std::string> lineAfter(const std::string& text, const std::string& line) {
    const auto lines = linesOf(text);
    const auto at = std::find(lines.begin(), lines.end(), line);
    if (at == lines.end() || at + 1 == lines.end()) return std::nullopt;
    return *(at + 1);
}

// Holds a tap adapter open as its reader, which gives it a carrier (a cable plugged in).
class TapReader {
public:
    explicit TapReader(const std::string& name) {
        fd_ = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) return;
        ifreq request{};
        request.ifr_flags = IFF_TAP | IFF_NO_PI;
        std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
        if (::ioctl(fd_, TUNSETIFF, &request) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TapReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    TapReader(const TapReader&) = delete;
    TapReader& operator=(const TapReader&) = delete;

private:
    int fd_ = -1;
};

std::string networkSettings(std::uint16_t snmpPort) {
    qv::NetConfig config;
    config.autoStart = true;
    config.interfaces = {"qv0", "qv1"};
    qv::NetDevice core;
    core.id = "3C6F0E51-2B7A-4E0D-9A53-1F0C2D4B5A61";
    core.name = switchName;
    core.ip = "127.0.0.1";
    core.role = qv::NetDeviceRole::networkSwitch;
    core.snmp = true;
    core.snmpPort = snmpPort;
    core.nameFromDevice = false;
    qv::NetDevice silent;
    silent.id = "8D2E4F60-7A1B-4C3D-8E9F-0A1B2C3D4E5F";
    silent.name = silentName;
    silent.ip = silentIP;
    silent.nameFromDevice = false;
    config.devices = {core, silent};
    return config.toJSON().dump();
}

TEST(NetworkAreaProgram, ShowsTheAreaOverSharedAdaptersASwitchANodeAndASilentDevice) {
    if (std::getenv(insideVariable)) GTEST_SKIP() << "läuft im Namensraum nur als innerer Teil";
    if (!fs::exists(qvtest::VirtualDisplay::program)) GTEST_SKIP() << "kein Xvfb unter /usr/bin/Xvfb";
    qvtest::NetNamespace ns("qvarea");
    if (!ns.made()) GTEST_SKIP() << "kein eigener Netz-Namensraum (ip netns add geht nicht, root nötig)";
    if (!ns.sh("ip link set lo up")) GTEST_SKIP() << "lo ließ sich im Namensraum nicht starten";
    if (!ns.sh("ip tuntap add mode tap name qv0 && ip tuntap add mode tap name qv1"))
        GTEST_SKIP() << "der Kernel legt keine tap-Adapter an";
    ASSERT_TRUE(ns.sh("ip addr add 10.77.0.1/24 dev qv0 && ip addr add 10.77.0.2/24 dev qv1 && "
                      "ip link set qv0 up && ip link set qv1 up"));

    const auto result = ns.runThisProgram(insideVariable, "NetworkAreaProgramInside.*", 110);
    if (result.output.find("[  SKIPPED ] 1 test") != std::string::npos) GTEST_SKIP() << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
}

// The part that runs inside the namespace.
TEST(NetworkAreaProgramInside, SnapshotTexts) {
    if (!std::getenv(insideVariable)) GTEST_SKIP() << "läuft nur im Netz-Namensraum des NetworkAreaProgram-Tests";
    if (const auto reason = qv::Ping::unavailableReason()) GTEST_SKIP() << *reason;
    ASSERT_FALSE(qv::Ping::ping(silentIP, 1.0)) << silentIP << " antwortet im Namensraum";
    const TapReader first("qv0"), second("qv1");

    auto model = qv::SwitchSimulator::gigaCore();
    model.port = 0;
    qv::SwitchSimulator snmp(model);
    snmp.run();
    // A second console on the first sACN universe, at the same priority: a conflict.
    qv::LightingSimulator lighting;
    auto lightingConfig = lighting.config();
    lightingConfig.faults.sacnConflict = true;
    lighting.setConfig(lightingConfig);
    lighting.run();

    qvtest::VirtualDisplay display;
    auto environment = display.programEnvironment();
    environment.push_back("QUORVANTIS_SNAPSHOT_DELAY=8");
    qvtest::ProgramHome home;
    // The DMX tab opens on that universe.
    home.writeSettings({{"network.v1", networkSettings(snmp.boundPort())},
                        {"dmx.universe", "\"sACN:" + std::to_string(qv::LightingSimulator::sacnStart) + "\""}});
    const fs::path shots = home.root() / "bilder";
    environment.push_back("QUORVANTIS_SNAPSHOTS=" + shots.string());
    qvtest::ProgramProcess program(home, environment);
    const bool finished = qvtest::waitFor([&] { return fs::exists(shots / "fertig"); }, 80s);
    const auto exitCode = program.terminate(SIGTERM, 5s);
    lighting.stop();
    snmp.stop();
    ASSERT_TRUE(finished) << program.output();
    EXPECT_EQ(exitCode, std::optional<int>(0)) << program.output();
    const auto texts = qvtest::snapshotTexts(shots);
    const auto shot = [&](const std::string& title) {
        const auto found = texts.find(title);
        return found == texts.end() ? std::string() : found->second;
    };
    std::string titles;
    for (const auto& [title, text] : texts) titles += title + "\n";

    // The header counts the two chosen adapters, with the warning sign for the shared subnet.
    const auto page = shot("Netzwerk");
    for (const char* line : {"Überwachung läuft", "\u25B2 2 Adapter", "Stoppen"})
        EXPECT_TRUE(hasLine(page, line)) << line << "\n" << page;

    // The tab row as configured: the map joins for the switch read over SNMP.
    const std::vector<std::string> row = {"Übersicht", "Verlauf & Auslöser", "Geräte", "Infrastruktur",
                                          "Karte",     "Dienste",            "Ereignisse"};
    const auto pageLines = linesOf(page);
    const auto rowStart = std::find(pageLines.begin(), pageLines.end(), row.front());
    ASSERT_GE(pageLines.end() - rowStart, static_cast<std::ptrdiff_t>(row.size())) << page;
    EXPECT_EQ(std::vector<std::string>(rowStart, rowStart + static_cast<std::ptrdiff_t>(row.size())), row) << page;

    // A snapshot for every tab of the row and every item of the hubs: the infrastructure hub has
    // the switch category always and "Sonstige" for the silent device of no particular role; the
    // services hub has no NDI item while no NDI source is heard.
    std::vector<std::string> expected = {
        "Netzwerk: Geräte: Liste",
        "Netzwerk: Geräte: Adressen",
        "Netzwerk: Infrastruktur: Switche",
        "Netzwerk: Infrastruktur: Sonstige",
        "Netzwerk: Infrastruktur: Auslastung",
        "Netzwerk: Infrastruktur: VLANs",
        "Netzwerk: Dienste: DHCP & Zeit",
        "Netzwerk: Dienste: Takt & Multicast",
        "Netzwerk: Dienste: Bonjour",
        "Netzwerk: Adapter",
        std::string("Netzwerk: Gerät ") + switchName,
        std::string("Netzwerk: Gerät ") + silentName,
    };
    for (const auto& tab : row) expected.push_back("Netzwerk: " + tab);
    std::vector<std::string> networkTitles;
    for (const auto& [title, text] : texts)
        if (title.rfind("Netzwerk: ", 0) == 0) networkTitles.push_back(title);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(networkTitles, expected) << titles;

    // The overview: the tiles as heard and configured, the silent device as its one problem line,
    // the simulator's node once among the found nodes, each adapter's line.
    const auto overview = shot("Netzwerk: Übersicht");
    EXPECT_EQ(lineAfter(overview, "Geräte online"), std::optional<std::string>("1 / 2")) << overview;
    EXPECT_EQ(lineAfter(overview, "Art-Net-Nodes"), std::optional<std::string>("1")) << overview;
    EXPECT_EQ(lineAfter(overview, "Switche"), std::optional<std::string>("1 / 1")) << overview;
    const auto lines = linesOf(overview);
    const auto times = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    EXPECT_EQ(times(std::string(silentName) + " (" + silentIP + ") nicht erreichbar"), 1) << overview;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("nicht erreichbar") != std::string::npos; }),
              1)
        << overview;
    EXPECT_EQ(times(std::string(qv::LightingSimulator::nodeShortName)), 1) << overview;
    EXPECT_EQ(times(std::string(qv::LightingSimulator::nodeIP)), 1) << overview;
    EXPECT_EQ(times(std::string(qv::LightingSimulator::nodeLongName)), 1) << overview;
    for (const char* adapter : {"10.77.0.1 · 10.77.0.0/24", "10.77.0.2 · 10.77.0.0/24"})
        EXPECT_EQ(times(adapter), 1) << adapter << "\n" << overview;

    // The device list names both devices.
    const auto list = shot("Netzwerk: Geräte: Liste");
    for (const char* name : {switchName, silentName}) EXPECT_NE(list.find(name), std::string::npos) << name << "\n" << list;

    // The adapter popover: both adapters, and the warning that the two ticked ones share a subnet.
    const auto adapters = shot("Netzwerk: Adapter");
    for (const char* adapter : {"qv0 · 10.77.0.1 · 10.77.0.0/24", "qv1 · 10.77.0.2 · 10.77.0.0/24"})
        EXPECT_TRUE(hasLine(adapters, adapter)) << adapter << "\n" << adapters;
    EXPECT_NE(adapters.find("\n\u25B2 Gleiches Subnetz: qv0 \u2194 qv1 im selben Subnetz (10.77.0.0/24)."), std::string::npos)
        << adapters;

    // The connection test in each editor: the switch answers the ping and one SNMP reading, the
    // silent device nothing.
    const auto core = shot(std::string("Netzwerk: Gerät ") + switchName);
    const std::regex answered("\nPing: [0-9]+\\.[0-9] ms\nSNMP: " + std::string(qv::SwitchSimulator::name) +
                              " \\([^)]+\\) – [0-9]+ Ports, [0-9]+ Temperatursensoren, [0-9]+ Lüfter\n");
    EXPECT_TRUE(std::regex_search(core, answered)) << core;
    const auto silent = shot(std::string("Netzwerk: Gerät ") + silentName);
    EXPECT_TRUE(hasLine(silent, "Ping: keine Antwort")) << silent;
    EXPECT_EQ(silent.find("SNMP: "), std::string::npos) << silent;

    // The lighting page: no MA-Net station is heard, the node's outputs bring "RDM".
    const auto lightPage = shot("Licht");
    const std::vector<std::string> lightRow = {"Überblick", "Universen", "DMX",          "Nodes",
                                               "RDM",       "DMX-Test",  "Pult-Diagnose"};
    const auto lightLines = linesOf(lightPage);
    const auto lightStart = std::find(lightLines.begin(), lightLines.end(), lightRow.front());
    ASSERT_GE(lightLines.end() - lightStart, static_cast<std::ptrdiff_t>(lightRow.size())) << lightPage;
    EXPECT_EQ(std::vector<std::string>(lightStart, lightStart + static_cast<std::ptrdiff_t>(lightRow.size())), lightRow)
        << lightPage;
    // Its overview: one conflict, named in the problem line; the monitor's own polls are no console.
    const std::string conflict = "sACN " + std::to_string(qv::LightingSimulator::sacnStart) + ": " +
                                 std::string(qv::LightingSimulator::sourceA) + " [100] \u2194 " +
                                 std::string(qv::LightingSimulator::sourceB) + " [100]";
    EXPECT_NE(lightPage.find("\nKonflikte\n1\n"), std::string::npos) << lightPage;
    EXPECT_TRUE(hasLine(lightPage, conflict)) << conflict << "\n" << lightPage;
    EXPECT_EQ(lightPage.find("Art-Net-Pult(e)"), std::string::npos) << lightPage;

    // The universe table: the conflicting universe with both senders.
    const auto universes = shot("Licht: Universen");
    const auto conflictRow = universes.find("\nKonflikt\n");
    ASSERT_NE(conflictRow, std::string::npos) << universes;
    for (auto source : {qv::LightingSimulator::sourceA, qv::LightingSimulator::sourceB})
        EXPECT_NE(universes.find("\n" + std::string(source) + "\n", conflictRow), std::string::npos) << source << "\n" << universes;
    EXPECT_TRUE(hasLine(universes, "Art-Net")) << universes;

    // The DMX tab on the stored sACN universe: the simulator's levels and its sender.
    const auto dmx = shot("Licht: DMX");
    const std::regex lit("\n[1-9][0-9]* Kanäle > 0\n");
    EXPECT_TRUE(std::regex_search(dmx, lit)) << dmx;
    EXPECT_NE(dmx.find("\u25CF "), std::string::npos) << dmx;
}

}  // namespace
}  // namespace qv::network_area_program_test
