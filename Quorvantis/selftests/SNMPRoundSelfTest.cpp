#include "Quorvantis/selftests/SNMPRoundSelfTest.h"

#include "Quorvantis/health/NetHealth.h"

#include "NetCore/simulators/snmp/HostSNMPSimulator.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/selftests/SNMPSimProfiles.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <optional>

namespace qv {

namespace {

// One round on the main queue: the loop runs in short slices until the round has ended, so the
// round's completions get their turn; returns the wall-clock seconds the round took.
double timedSNMPRound(NetworkMonitor& monitor, RunLoopMainQueue& loop) {
    const auto began = std::chrono::steady_clock::now();
    bool finished = false;
    monitor.pollSNMP([&finished] { finished = true; });
    while (!loop.runUntil([&finished] { return finished; }, std::chrono::milliseconds(20))) {
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

NetDevice selfTestDevice(const std::string& name, const std::string& ip, NetDeviceRole role, bool snmp,
                         const std::string& templateID) {
    NetDevice device;
    device.name = name;
    device.ip = ip;
    device.role = role;
    device.snmp = snmp;
    device.templateID = templateID;
    return device;
}

bool roundSuite(std::ostream& out, RunLoopMainQueue& loop) {
    SwitchSimulator switchSim(SwitchSimulator::gigaCore());
    HostSNMPSimulator consoleSim(std::string(SNMPSimProfiles::ma2HostIP), SNMPSimProfiles::ma2HostPort,
                                 SNMPSimProfiles::ma2Host());
    try {
        switchSim.run();
        consoleSim.run();
    } catch (const std::exception& error) {
        out << "FEHL Simulator: " << error.what() << "\n" << std::flush;
        return false;
    }
    // The monitor's results pass through the health engine, which must write nothing meanwhile.
    const bool wasDryRun = NetHealth::dryRun;
    NetHealth::dryRun = true;
    struct DryRunEnd {
        bool restore;
        ~DryRunEnd() { NetHealth::dryRun = restore; }
    } dryRunEnd{wasDryRun};

    auto& defaults = UserDefaults::standard();
    const std::string key = NetworkMonitor::defaultKey;
    const auto kept = defaults.get(key);

    bool allPassed = true;
    auto check = [&](bool ok, const std::string& text) {
        out << (ok ? "OK   " : "FEHL ") << text << "\n" << std::flush;
        allPassed = allPassed && ok;
    };
    {
        NetworkMonitor monitor;
        NetConfig config = monitor.config();
        config.devices = {
            selfTestDevice("ohne SNMP 1", "127.0.0.198", NetDeviceRole::other, true, ""),
            selfTestDevice("ohne SNMP 2", "127.0.0.199", NetDeviceRole::other, true, ""),
            selfTestDevice("SIM Switch", std::string(SwitchSimulator::ip), NetDeviceRole::networkSwitch, true, ""),
            selfTestDevice("SIM MA2 Main", std::string(SNMPSimProfiles::ma2HostIP), NetDeviceRole::console, false,
                           "ma2-console"),
        };
        monitor.setConfig(config);
        auto stateOf = [&](std::size_t position) -> const DeviceState* {
            const auto found = monitor.states().find(config.devices[position].id);
            return found == monitor.states().end() ? nullptr : &found->second;
        };

        const double first = timedSNMPRound(monitor, loop);
        const auto* sim = stateOf(2);
        const std::size_t ports = sim && sim->snmp ? sim->snmp->ports.size() : 0;
        check(ports != 0, "Switch per SNMP gelesen (" + std::to_string(ports) + " Ports)");
        const auto* console = stateOf(3);
        check(console && console->snmp, "MA-Pult ohne Häkchen automatisch abgefragt");
        const auto* silent1 = stateOf(0);
        const auto* silent2 = stateOf(1);
        check(silent1 && silent1->snmpError && silent2 && silent2->snmpError, "Geräte ohne SNMP melden Fehler");
        out << fmt::format("     erste Runde: {:.1f} s (zwei Geräte mit Zeitüberschreitung laufen parallel)\n", first);

        timedSNMPRound(monitor, loop);
        timedSNMPRound(monitor, loop);
        silent1 = stateOf(0);
        const std::string error = silent1 && silent1->snmpError ? *silent1->snmpError : "";
        check(error.find("nächster Versuch") != std::string::npos, "nach 3 Fehlversuchen Pause: " + error);

        const double fourth = timedSNMPRound(monitor, loop);
        check(fourth < 1.5, fmt::format("vierte Runde ohne Wartezeit auf stumme Geräte: {:.2f} s", fourth));
    }
    if (kept)
        defaults.set(key, *kept);
    else
        defaults.remove(key);
    out << (allPassed ? "SNMP-Runde: ALLES OK" : "SNMP-Runde: FEHLER") << "\n" << std::flush;
    return allPassed;
}

}  // namespace

bool SNMPRoundSelfTest::run() { return run(std::cout); }

bool SNMPRoundSelfTest::run(std::ostream& out) {
    if (auto* loop = dynamic_cast<RunLoopMainQueue*>(&mainQueue())) return roundSuite(out, *loop);
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop(loop);
    return roundSuite(out, loop);
}

}  // namespace qv
