// The headless program and simulated power boards on the loopback interface, seen from outside:
// with monitoring on and the loopback boards switched on, the program finds every board, names it
// in the event log and the web API, polls it, and raises and clears the board problems as the
// simulator's faults come and go.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "NetCore/simulators/powerboards/TovrelindaxSimulator.h"
#include "platform/AtomicFile.h"
#include "support/BoardSimulatorRun.h"
#include "support/LoopbackServer.h"
#include "support/PairedProgramClient.h"
#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using qvtest::ProgramHome;
using qvtest::ProgramProcess;
using qvtest::waitFor;
using Sim = qv::TovrelindaxSimulator;

namespace {

nlohmann::json getJSON(std::uint16_t port, const std::string& target) {
    return nlohmann::json::parse(qvtest::PairedProgramClient(port).get(target).second, nullptr, false);
}

// The ids of the open problems of the web app's overview that belong to that board.
std::vector<std::string> boardProblems(std::uint16_t port, const std::string& mac) {
    std::vector<std::string> ids;
    const auto overview = getJSON(port, "/api/overview");
    if (overview.is_discarded()) return ids;
    for (const auto& problem : overview["problems"]) {
        const auto id = problem.value("id", "");
        if (id.rfind("strom/" + mac + "/", 0) == 0) ids.push_back(id);
    }
    return ids;
}

bool hasProblemStartingWith(const std::vector<std::string>& ids, const std::string& prefix) {
    for (const auto& id : ids)
        if (id.rfind(prefix, 0) == 0) return true;
    return false;
}

class BoardProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto reason = qvtest::runBoardSimulator(sim); !reason.empty()) GTEST_SKIP() << reason;
        port = qvtest::freeLoopbackPort();
        ASSERT_NE(port, 0);
        auto settings = qvtest::webSettingsOnPort(port);
        settings["network.v1"] = {{"autoStart", true}};
        settings["debug.tovrelindaxLoopback"] = true;
        home.writeSettings(settings);
        program.emplace(home, std::vector<std::string>{"DISPLAY=", "WAYLAND_DISPLAY="});
        ASSERT_TRUE(waitFor([&] { return program->output().find(qvtest::servingLine(port)) != std::string::npos; }, 20s))
            << program->output();
    }
    void TearDown() override {
        if (program) EXPECT_EQ(program->terminate(SIGTERM, 10s), std::optional<int>(0)) << program->output();
        sim.stop();
    }

    // Switches the faults of the preset at `index`.
    void setFaults(std::size_t index, const std::function<void(Sim::Faults&)>& change) {
        auto units = sim.units();
        change(units[index].faults);
        sim.setUnits(units);
    }

    Sim sim;
    ProgramHome home;
    std::optional<ProgramProcess> program;
    std::uint16_t port = 0;
};

TEST_F(BoardProgram, FindsPollsAndListsEverySimulatedBoard) {
    nlohmann::json list;
    ASSERT_TRUE(waitFor([&] {
        list = getJSON(port, "/api/tovrelindax");
        if (list.is_discarded() || list["racks"].size() != Sim::presets().size()) return false;
        for (const auto& rack : list["racks"])
            if (rack["voltages"].empty()) return false;  // polled at least once
        return true;
    }, 30s)) << list.dump() << program->output();
    std::vector<std::string> names;
    for (const auto& rack : list["racks"]) names.push_back(rack["name"]);
    // Sorted by display name, upper case before lower case.
    EXPECT_EQ(names, (std::vector<std::string>{"SIM N39 Bühne", "SIM N39 alt", "SIM N93rx FOH"})) << list.dump();
    const auto detail = getJSON(port, "/api/tovrelindax/" + Sim::presets()[0].id());
    ASSERT_FALSE(detail.is_discarded());
    EXPECT_EQ(detail["name"], "SIM N93rx FOH");
    // Polled once a second: the simulator keeps counting answers.
    const int before = sim.requests();
    EXPECT_TRUE(waitFor([&] { return sim.requests() >= before + 3 * 2; }, 10s)) << sim.requests();
    // The event log names the boards it found.
    const auto log = home.root() / "data" / "Quorvantis" / "Netzwerk-Protokoll.jsonl";
    EXPECT_TRUE(waitFor([&] {
        const auto text = qv::readFile(log).value_or("");
        return text.find("SIM N93rx FOH") != std::string::npos && text.find("SIM N39 alt") != std::string::npos;
    }, 10s)) << qv::readFile(log).value_or("");
}

TEST_F(BoardProgram, FaultsRaiseAndClearTheirProblems) {
    struct Case {
        const char* name;
        std::size_t preset;  // 0: version 3, 2: short version 1
        std::function<void(Sim::Faults&, bool)> set;
        const char* key;  // what follows "strom/<mac>/"
    };
    const Case cases[] = {
        {"overload v3", 0, [](Sim::Faults& f, bool on) { f.overload = on; }, "over"},
        {"tripped v3", 0, [](Sim::Faults& f, bool on) { f.tripped = on; }, "trip"},
        {"residual v3", 0, [](Sim::Faults& f, bool on) { f.residual = on; }, "rcd"},
        {"undervoltage v3", 0, [](Sim::Faults& f, bool on) { f.undervoltage = on; }, "inL2"},
        {"emergency stop v3", 0, [](Sim::Faults& f, bool on) { f.emergencyStop = on; }, "brkEmergencyStop"},
        {"overload v1", 2, [](Sim::Faults& f, bool on) { f.overload = on; }, "over"},
        {"offline v1", 2, [](Sim::Faults& f, bool on) { f.offline = on; }, "offline"},
    };
    ASSERT_TRUE(waitFor([&] {
        const auto list = getJSON(port, "/api/tovrelindax");
        return !list.is_discarded() && list["racks"].size() == Sim::presets().size();
    }, 30s)) << program->output();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mac = Sim::presets()[c.preset].id();
        const std::string prefix = "strom/" + mac + "/" + c.key;
        EXPECT_FALSE(hasProblemStartingWith(boardProblems(port, mac), prefix));
        setFaults(c.preset, [&](Sim::Faults& f) { c.set(f, true); });
        EXPECT_TRUE(waitFor([&] { return hasProblemStartingWith(boardProblems(port, mac), prefix); }, 30s))
            << getJSON(port, "/api/overview").dump();
        setFaults(c.preset, [&](Sim::Faults& f) { c.set(f, false); });
        EXPECT_TRUE(waitFor([&] { return !hasProblemStartingWith(boardProblems(port, mac), prefix); }, 30s))
            << getJSON(port, "/api/overview").dump();
    }
}

}  // namespace
