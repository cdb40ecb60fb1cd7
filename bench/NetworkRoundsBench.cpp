// The network monitor's two rounds at show size. A ping sweep over 500 loopback addresses must fit
// the 1 s ping interval (its time-out is 0.8 s; every address answers here). One SNMP round over
// 50 simulated switches is measured in wall time and process CPU, beside net-snmp's snmpbulkwalk
// of the same tables from the same agents (six walks at a time, as the round runs six jobs).
#include "NetCore/net/Ping.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "platform/RunLoopMainQueue.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

double processCPUSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double childCPUSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_PingSweep500(benchmark::State& state) {
    if (auto why = qv::Ping::unavailableReason()) {
        state.SkipWithError(why->c_str());
        return;
    }
    std::vector<std::string> hosts;
    for (int i = 0; i < 500; ++i) hosts.push_back("127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250));
    std::size_t answered = 0;
    for (auto _ : state) answered = qv::Ping::sweep(hosts, 0.8).size();
    state.counters["answered"] = static_cast<double>(answered);
}
BENCHMARK(BM_PingSweep500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 50 switches at 127.0.3.1 … 127.0.3.50, each agent on a port of the system's choice.
struct SwitchFarm {
    std::vector<std::unique_ptr<qv::SwitchSimulator>> switches;
    SwitchFarm() {
        for (int i = 1; i <= 50; ++i) {
            auto model = qv::SwitchSimulator::gigaCore();
            model.ip = "127.0.3." + std::to_string(i);
            model.name = "Bench " + std::to_string(i);
            model.port = 0;
            switches.push_back(std::make_unique<qv::SwitchSimulator>(model));
            switches.back()->run();
        }
    }
};

double timedRound(qv::NetworkMonitor& monitor, qv::RunLoopMainQueue& loop) {
    const double before = processCPUSeconds();
    bool done = false;
    monitor.pollSNMP([&done] { done = true; });
    loop.runUntil([&done] { return done; }, 60s);
    return processCPUSeconds() - before;
}

// Full reads (quick:0: a fresh monitor each round) or the quick refreshes between them (quick:1).
// The CPU counter is the whole process: the 50 simulated agents answer in it too.
void BM_SNMPRound50Switches(benchmark::State& state) {
    SwitchFarm farm;
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop(loop);
    qv::NetConfig config;
    for (const auto& sw : farm.switches) {
        qv::NetDevice device;
        device.name = sw->model().name;
        device.ip = sw->model().ip;
        device.role = qv::NetDeviceRole::networkSwitch;
        device.snmp = true;
        config.devices.push_back(device);
    }
    const bool quick = state.range(0) != 0;
    auto fresh = [&] {
        auto monitor = std::make_unique<qv::NetworkMonitor>("bench.network.v1", qv::NetworkMonitor::Ports{0, 0, 0, 0, 0});
        monitor->setConfig(config);
        if (quick) timedRound(*monitor, loop);
        return monitor;
    };
    auto monitor = fresh();
    double cpu = 0;
    for (auto _ : state) {
        if (!quick) {
            state.PauseTiming();
            monitor = fresh();
            state.ResumeTiming();
        }
        cpu += timedRound(*monitor, loop);
    }
    state.counters["cpu_s_per_round"] = cpu / static_cast<double>(state.iterations());
    std::size_t read = 0;
    for (const auto& [id, s] : monitor->states()) read += s.snmp ? 1 : 0;
    state.counters["switches_read"] = static_cast<double>(read);
}
BENCHMARK(BM_SNMPRound50Switches)->Arg(0)->Arg(1)->ArgNames({"quick"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// snmpbulkwalk of the subtrees the switch reader asks (MIB-2 with the interface, bridge, entity
// and PoE tables; LLDP; the vendor's environment tables) from every switch, six switches at a time.
void BM_SnmpBulkWalk50Switches(benchmark::State& state) {
    const std::string tool = "/usr/bin/snmpbulkwalk";
    if (::access(tool.c_str(), X_OK) != 0) {
        state.SkipWithError("snmpbulkwalk fehlt (Paket snmp)");
        return;
    }
    SwitchFarm farm;
    const char* roots[] = {"1.3.6.1.2.1", "1.0.8802.1.1.2", "1.3.6.1.4.1.4413.1.1"};
    auto walk = [&tool](const qv::SwitchSimulator& sw, const char* root) {
        const std::string agent = "127.0.0.1:" + std::to_string(sw.boundPort());
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            ::setenv("MIBS", "", 1);
            const char* args[] = {tool.c_str(), "-v2c", "-c", "public", "-On", "-Cr12", agent.c_str(), root, nullptr};
            ::execv(tool.c_str(), const_cast<char* const*>(args));
            ::_exit(127);
        }
        return pid;
    };
    double cpu = 0;
    double agents = 0;
    for (auto _ : state) {
        const double before = childCPUSeconds();
        const double agentsBefore = processCPUSeconds();
        for (std::size_t first = 0; first < farm.switches.size(); first += 6) {
            for (const char* root : roots) {
                std::vector<pid_t> running;
                for (std::size_t i = first; i < std::min(first + 6, farm.switches.size()); ++i)
                    running.push_back(walk(*farm.switches[i], root));
                for (const pid_t pid : running) {
                    int status = 0;
                    ::waitpid(pid, &status, 0);
                }
            }
        }
        cpu += childCPUSeconds() - before;
        agents += processCPUSeconds() - agentsBefore;
    }
    state.counters["cpu_s_per_round"] = (cpu + agents) / static_cast<double>(state.iterations());
    state.counters["tool_cpu_s_per_round"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SnmpBulkWalk50Switches)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
