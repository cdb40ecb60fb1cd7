// The built-in power alarms run for every sample of every meter (about once a second each): one
// second of 64 meters with normal values, and the same with every meter in undervoltage (the
// texts are built only when the health engine opens or updates a problem). Then one pass of the
// connector load watch over 64 rated feeds.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

#include "Quorvantis/alarms/AlarmConfig.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/power/PowerAlarms.h"
#include "Quorvantis/power/PowerLoadWatch.h"

namespace {

struct PowerBenchSetup {
    std::unique_ptr<qv::NetHealth> health;
    std::vector<std::string> meters;
    PowerBenchSetup() {
        qv::NetHealth::dryRun = true;
        health = std::make_unique<qv::NetHealth>(std::filesystem::temp_directory_path() /
                                                 ("qv-bench-power-" + std::to_string(::getpid())));
        qv::PowerAlarms::shared().attach(health.get());
        for (int i = 0; i < 64; ++i) meters.push_back(qv::UUIDText::random());
    }
    ~PowerBenchSetup() { qv::PowerAlarms::shared().attach(nullptr); }
};

qv::MeterValues powerBenchValues(double volts) {
    return {{19000, volts}, {19002, 230.5}, {19004, 229.5}, {19050, 50.01}, {19012, 20}, {19014, 21}, {19016, 19}};
}

void BM_PowerAlarmsSecondOf64Meters(benchmark::State& state) {
    PowerBenchSetup setup;
    const qv::AlarmConfig config;
    const auto values = powerBenchValues(state.range(0));
    for (const auto& id : setup.meters) qv::PowerAlarms::shared().meter(id, "Bench", powerBenchValues(230), config);
    for (auto _ : state)
        for (const auto& id : setup.meters) qv::PowerAlarms::shared().meter(id, "Bench", values, config);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_PowerAlarmsSecondOf64Meters)->Arg(230)->Arg(198);

void BM_PowerLoadWatchPassOf64Feeds(benchmark::State& state) {
    PowerBenchSetup setup;
    qv::PowerLoadWatch watch;
    watch.attachHealth(setup.health.get());
    std::vector<qv::PowerLoadWatch::Feed> feeds;
    std::map<std::string, qv::ConnectorStore::Entry> entries;
    for (const auto& id : setup.meters) {
        const std::string item = "meter:" + id;
        entries[item] = {"cee63", 63};
        feeds.push_back({item, "Bench", true, false, id, qv::PowerReading{std::nullopt, {55, 50, 40}, false}});
    }
    qv::ConnectorStore::shared().setEntries(entries);
    for (auto _ : state) watch.evaluate(feeds);
    qv::ConnectorStore::shared().setEntries({});
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_PowerLoadWatchPassOf64Feeds);

}  // namespace
