// One redraw of the DMX channel grid worked out: a universe with three senders and 200 patched
// fixtures (of 400 in the patch); the chosen sender, the fixtures on the universe, the channel
// owners, the 512 cell texts, tooltips and outlines, the count and the fixture list. The grid is
// redrawn five times a second, so this must stay far below a millisecond; the figure is printed,
// never checked.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/DMXGridRules.h"
#include "Quorvantis/network/DMXSourceView.h"
#include "Quorvantis/patch/PatchFixture.h"

namespace {

struct DMXGridBenchSetup {
    std::vector<qv::DMXSourceView> senders;
    std::vector<qv::PatchFixture> patch;

    DMXGridBenchSetup() {
        for (int s = 0; s < 3; ++s) {
            qv::DMXSourceView sender;
            sender.id = "sender-" + std::to_string(s);
            sender.name = "Pult " + std::to_string(s);
            sender.ip = "10.0.0." + std::to_string(s + 1);
            sender.priority = 100 - s;
            sender.data.resize(512);
            for (std::size_t i = 0; i < sender.data.size(); ++i) sender.data[i] = static_cast<std::uint8_t>((i * 7 + s) % 256);
            senders.push_back(std::move(sender));
        }
        // 200 fixtures on universe 1, some overlapping, and 200 on another universe.
        for (int i = 0; i < 400; ++i) {
            qv::PatchFixture fixture;
            fixture.fixtureID = std::to_string(100 + i);
            fixture.name = "Lampe " + std::to_string(i);
            fixture.universe = i < 200 ? 1 : 2;
            fixture.address = 1 + (i % 200) * 5 % 512;
            fixture.footprint = 1 + i % 32;
            patch.push_back(std::move(fixture));
        }
    }
};

void BM_DMXGridRedraw(benchmark::State& state) {
    const DMXGridBenchSetup setup;
    const std::optional<std::string> chosen = "sender-1";
    const std::optional<int> picked = 250;
    for (auto _ : state) {
        const auto shown = qv::DMXGridRules::fromMonitor(setup.senders, chosen, false);
        const auto fixtures = qv::DMXGridRules::fixturesOn(setup.patch, 0, {qv::NetProtocol::sacn, 1});
        const auto owners = qv::DMXGridRules::owners(fixtures);
        std::size_t work = 0;
        for (int c = 1; c <= qv::DMXGridRules::channels; ++c) {
            work += qv::DMXGridRules::valueText(qv::DMXGridRules::value(shown.data, c)).size();
            work += qv::DMXGridRules::startsAt(c, owners, fixtures) ? 1 : 0;
            work += static_cast<std::size_t>(qv::DMXGridRules::outline(c, picked, owners));
        }
        work += static_cast<std::size_t>(qv::DMXGridRules::nonZeroCount(shown.data));
        for (const auto& fixture : fixtures) work += qv::DMXGridRules::valuesText(fixture, shown.data).size();
        benchmark::DoNotOptimize(work);
    }
    state.SetLabel("3 Sender, 200 Lampen im Universum");
}
BENCHMARK(BM_DMXGridRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
