// The load calculation of the distribution plan: 2,000 fixtures on 50 distributors (ten feeds with
// four sub-distributors each), every fixture with a circuit and a power value, some with a Han
// socket. Run for every refresh of the tree view and of the web answer; "pro_Lampe" is the time
// per fixture.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/patch/DistroPlan.h"

namespace {

qv::PatchStore& benchPlan() {
    static qv::PatchStore store = [] {
        std::vector<qv::Distro> distros;
        for (int feed = 1; feed <= 10; ++feed) {
            qv::Distro top;
            top.name = "UV " + std::to_string(feed) + ".0";
            top.typeID = "pl400-4x125";
            distros.push_back(top);
            for (int sub = 1; sub <= 4; ++sub) {
                qv::Distro d;
                d.name = "UV " + std::to_string(feed) + "." + std::to_string(sub);
                d.typeID = "cee125-8han";
                d.han16 = 8;
                d.parentID = top.id;
                distros.push_back(d);
            }
        }
        std::vector<qv::PatchFixture> fixtures;
        for (int i = 0; i < 2000; ++i) {
            qv::PatchFixture f;
            const auto& d = distros[static_cast<std::size_t>(i % 50)];
            f.distributor = d.name;
            f.breaker = std::to_string(i % 6 + 1);
            if (i % 3 == 0) f.socket = "Han " + std::to_string(i % 8 + 1);
            f.powerW = 200 + i % 900;
            fixtures.push_back(f);
        }
        return qv::PatchStore(fixtures, distros);
    }();
    return store;
}

void BM_DistroLoads(benchmark::State& state) {
    const auto& store = benchPlan();
    const auto measured = [](const qv::Distro& d) -> std::optional<qv::PhaseAmps> {
        if (d.name == "UV 1.1") return qv::PhaseAmps{30, 20, 10};
        return std::nullopt;
    };
    for (auto _ : state) {
        const qv::DistroPlan plan(store);
        benchmark::DoNotOptimize(plan.distroLoads(measured));
    }
    state.counters["pro_Lampe"] =
        benchmark::Counter(2000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DistroLoads)->Unit(benchmark::kMicrosecond);

}  // namespace
