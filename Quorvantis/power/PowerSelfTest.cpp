#include "Quorvantis/power/PowerSelfTest.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <iostream>
#include <map>

#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/power/CircuitAssignment.h"
#include "Quorvantis/patch/DistroPlan.h"
#include "platform/SelfTestPrinter.h"

namespace qv {
namespace {

// Shortest exact form with at least one decimal: 12 -> "12.0", 11.5 -> "11.5".
std::string powerTestNumber(double value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

std::string powerTestList(const PhaseAmps& amps, bool whole) {
    std::string text = "[";
    for (int i = 0; i < 3; ++i) {
        if (i) text += ", ";
        text += whole ? std::to_string(static_cast<long long>(std::trunc(amps[i]))) : powerTestNumber(amps[i]);
    }
    return text + "]";
}

struct PowerTestPlan {
    std::vector<Distro> distros;
    const Distro& named(const std::string& name) const {
        return *std::find_if(distros.begin(), distros.end(), [&](const Distro& d) { return d.name == name; });
    }
};

Distro powerTestDistro(const std::string& name, const std::string& type, double amps, int han16,
                       const Distro* parent) {
    Distro d;
    d.name = name;
    d.typeID = type;
    d.inputAmps = amps;
    d.han16 = han16;
    if (parent) d.parentID = parent->id;
    return d;
}

PowerTestPlan powerTestDistros() {
    PowerTestPlan plan;
    auto& list = plan.distros;
    list.reserve(10);
    list.push_back(powerTestDistro("UV 1.0", "pl400-4x125", 400, 0, nullptr));
    const Distro uv10 = list.back();
    for (int i = 1; i <= 4; ++i) list.push_back(powerTestDistro(fmt::format("UV 1.{}", i), "cee125-8han", 125, 8, &uv10));
    list[1].meterDevice = Distro().id;  // a linked meter of its own
    list.push_back(powerTestDistro("UV 2.0", "cee125-8han", 125, 8, nullptr));
    const Distro uv20 = list.back();
    for (int i = 1; i <= 4; ++i) list.push_back(powerTestDistro(fmt::format("UV 2.{}", i), "cee63-4han", 63, 4, &uv20));
    return plan;
}

PatchFixture powerTestFixture(int number, const std::string& model, double watts) {
    PatchFixture f;
    f.fixtureID = std::to_string(number);
    f.manufacturer = "Test";
    f.model = model + " " + std::to_string(number);
    f.universe = 1;
    f.footprint = 1;
    f.powerW = watts;
    return f;
}

std::set<std::string> powerTestIDs(const PatchStore& store) {
    std::set<std::string> ids;
    for (const auto& f : store.fixtures()) ids.insert(f.id);
    return ids;
}

}  // namespace

bool PowerSelfTest::run() { return run(std::cout); }

bool PowerSelfTest::run(std::ostream& out) {
    SelfTestPrinter printer(out);
    const PowerTestPlan all = powerTestDistros();

    // Store 1: six fixtures on UV 1.2 and UV 1.1, the whole plan.
    struct Row { const char* distributor; const char* breaker; const char* socket; const char* phase; double watts; };
    const Row rows[] = {{"UV 1.2", "1", "", "", 2300}, {"UV 1.2", "2", "", "", 2300}, {"UV 1.2", "6", "", "", 2300},
                        {"UV 1.2", "3", "Han 2", "", 230}, {"UV 1.2", "7", "", "L1", 460}, {"UV 1.1", "4", "", "", 23000}};
    std::vector<PatchFixture> fixtures;
    for (int i = 0; i < 6; ++i) {
        auto f = powerTestFixture(i + 1, "Spot", rows[i].watts);
        f.distributor = rows[i].distributor;
        f.breaker = rows[i].breaker;
        f.socket = rows[i].socket;
        f.phase = rows[i].phase;
        fixtures.push_back(f);
    }
    const PatchStore first(fixtures, all.distros);
    const DistroPlan plan(first);
    const auto& fx = first.fixtures();
    const std::string uv10 = all.named("UV 1.0").id, uv11 = all.named("UV 1.1").id, uv12 = all.named("UV 1.2").id;

    printer.check(plan.phase(fx[0]) == "L1" && plan.phase(fx[1]) == "L2" && plan.phase(fx[2]) == "L3",
                  "Han-16-Phasen 1→L1, 2→L2, 6→L3");
    printer.check(DistroPlan::circuitNumber(fx[3]) == 9 && plan.phase(fx[3]) == "L3", "Han 2 / Kreis 3 = Kreis 9 = L3");

    const auto meterA = [&](const Distro& d) -> std::optional<PhaseAmps> {
        if (d.id == uv10) return PhaseAmps{150, 120, 90};
        if (d.id == uv11) return PhaseAmps{30, 20, 10};
        return std::nullopt;
    };
    const auto meterB = [&](const Distro& d) -> std::optional<PhaseAmps> {
        if (d.id == uv11) return PhaseAmps{30, 20, 10};
        return std::nullopt;
    };
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
    const auto loadsA = plan.distroLoads(meterA);
    const auto& e12 = loadsA.at(uv12).effective;
    printer.check(near(e12[0], 12) && near(e12[1], 10) && near(e12[2], 11),
                  "UV 1.2 berechnet 12/10/11 A (" + powerTestList(e12, false) + ")");
    printer.check(loadsA.at(uv11).effective == PhaseAmps{30, 20, 10} && loadsA.at(uv11).sourceLabel() == "gemessen",
                  "UV 1.1 nimmt Messwert statt Plan (100 A)");
    printer.check(loadsA.at(uv10).effective == PhaseAmps{150, 120, 90},
                  "UV 1.0 gemessen 150/120/90 A – Unterverteiler nicht dazu addiert");
    const auto rest10 = loadsA.at(uv10).rest();
    printer.check(near(loadsA.at(uv10).children[0], 42) && rest10 && near((*rest10)[0], 108),
                  "UV 1.0: Teillast Unter-UVs L1 42 A, Rest 108 A");
    const auto loadsB = plan.distroLoads(meterB);
    printer.check(near(loadsB.at(uv10).effective[0], 42) && loadsB.at(uv10).sourceLabel() == "teilweise gemessen",
                  "UV 1.0 ohne Messung = 30 + 12 A (teilweise gemessen)");

    // Store 2: twenty 1000 W fixtures spread over UV 2.1.
    std::vector<Distro> second(all.distros.begin() + 5, all.distros.end());
    std::vector<PatchFixture> washes;
    for (int i = 0; i < 20; ++i) washes.push_back(powerTestFixture(100 + i, "Wash", 1000));
    PatchStore store2(washes, second);
    const Distro& uv21 = all.named("UV 2.1");
    printer.check(CircuitAssignment::autoAssign(store2, powerTestIDs(store2), uv21).empty(), "20 × 1000 W verteilt");
    const auto e21 = DistroPlan(store2).distroLoads(nullptr).at(uv21.id).effective;
    const auto [lo, hi] = std::minmax_element(e21.begin(), e21.end());
    printer.check(*hi - *lo < 4.4, "Phasen ausgeglichen " + powerTestList(e21, true));
    std::map<std::string, double> perBreaker;
    for (const auto& f : store2.fixtures()) perBreaker[f.breaker] += f.powerW.value_or(0) / 230;
    double largest = 0;
    for (const auto& [breaker, amps] : perBreaker) largest = std::max(largest, amps);
    printer.check(largest <= 16.001, fmt::format("kein Kreis über 16 A (max {:.1f} A)", largest));
    printer.check(std::all_of(store2.fixtures().begin(), store2.fixtures().end(),
                              [](const PatchFixture& f) { return !f.socket.empty() && f.phase.empty(); }),
                  "Han-Steckplatz gesetzt, Phase automatisch");

    // Store 3: thirty 3000 W fixtures on UV 2.1 alone.
    std::vector<PatchFixture> bigs;
    for (int i = 0; i < 30; ++i) bigs.push_back(powerTestFixture(200 + i, "Big", 3000));
    PatchStore store3(bigs, {uv21});
    printer.check(CircuitAssignment::autoAssign(store3, powerTestIDs(store3), uv21).size() == 6,
                  "30 × 3000 W auf 24 Kreise → 6 bleiben übrig");

    // Store 4: UV 1.0 alone.
    const PatchStore store4({}, {all.named("UV 1.0")});
    printer.check(DistroPlan(store4).suggestedName(&store4.distros()[0]) == "UV 1.1", "Name für Unterverteiler: UV 1.1");
    return printer.verdict();
}

}  // namespace qv
