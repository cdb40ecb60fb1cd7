#pragma once
// The simulated power boards for a program test: the test process moves into a network of its own
// (port 7373 is fixed) and the simulator answers there with its ready-made boards.
//
//   qv::TovrelindaxSimulator sim;
//   if (const auto reason = qvtest::runBoardSimulator(sim); !reason.empty()) GTEST_SKIP() << reason;
#include <exception>
#include <string>

#include "NetCore/simulators/powerboards/TovrelindaxSimulator.h"
#include "support/IsolatedNetwork.h"

namespace qvtest {

// Empty when the simulator runs; otherwise why it cannot.
inline std::string runBoardSimulator(qv::TovrelindaxSimulator& sim) {
    if (auto reason = isolateNetwork({qv::TovrelindaxSimulator::port}); !reason.empty()) return reason;
    sim.setUnits(qv::TovrelindaxSimulator::presets());
    try {
        sim.run();
    } catch (const std::exception& e) {
        return std::string("Simulator startet nicht: ") + e.what();
    }
    return {};
}

}  // namespace qvtest
