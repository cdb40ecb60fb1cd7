// The unified problem list as the main window builds it after every announced change: 20 meters
// with two active rules each and a log of 200 events, plus 0, 100 and 1000 open problems of the
// health engine. The list is gathered, keyed and sorted afresh each time; nothing is cached.
#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/problems/ProblemCollector.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class BenchHealth : public qv::HealthProblemSource {
public:
    std::vector<qv::HealthProblem> list;
    std::vector<qv::HealthProblem> problems() const override { return list; }
    void acknowledge(const std::string&, const std::string&) override {}
};

std::vector<std::shared_ptr<qv::DeviceMonitor>> benchMeters() {
    std::vector<std::shared_ptr<qv::DeviceMonitor>> meters;
    for (int m = 0; m < 20; ++m) {
        qv::Device device;
        device.kind = qv::ConnectionKind::demo;
        auto monitor = qv::DeviceMonitor::make(device);
        qv::AlarmRemoteState state;
        for (int r = 0; r < 2; ++r) {
            qv::AlarmRule rule;
            state.config.rules.push_back(rule);
            state.states[rule.id] = {true, std::nullopt, qv::Clock::WallTime{} + std::chrono::seconds(m * 10 + r)};
        }
        for (int e = 0; e < 200; ++e) {
            qv::AlarmEvent event;
            event.ruleID = state.config.rules[static_cast<std::size_t>(e % 2)].id;
            event.acknowledged = e > 1;
            state.events.push_back(event);
        }
        monitor->alarms().applyRemote(state);
        meters.push_back(monitor);
    }
    return meters;
}

void ProblemListBuild(benchmark::State& state) {
    static const auto meters = benchMeters();
    BenchHealth health;
    static const char* prefixes[] = {"ping/", "ntp/", "rdm/0001:00000001/", "messung/", "sacnprio/", "sys/sensor/t/"};
    for (int i = 0; i < state.range(0); ++i) {
        qv::HealthProblem p;
        p.id = std::string(prefixes[i % 6]) + std::to_string(i);
        p.severity = static_cast<qv::NetSeverity>(i % 5);
        p.start = qv::Clock::WallTime{} + std::chrono::seconds(i);
        p.acknowledged = i % 7 == 0;
        health.list.push_back(p);
    }
    for (auto _ : state) {
        auto list = qv::ProblemCollector::all(meters, nullptr, &health);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(ProblemListBuild)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
