#pragma once
// The check list of the built-in power alarms and of the connector load levels: made-up meters are
// fed through the shared power alarms into a health engine that writes nothing, and the problems are
// read back. The stored limits, the alarms' delays and the engine's dry-run switch are put back at
// the end, also after a failed check; the test meters leave nothing behind.
//
//   qv::PowerAlarmsSelfTest::run([&](bool ok, const std::string& label) { printer.check(ok, label); });
//
// Main queue only.
#include <functional>
#include <string>

namespace qv {

class PowerAlarmsSelfTest {
public:
    PowerAlarmsSelfTest() = delete;

    using Check = std::function<void(bool passed, const std::string& label)>;
    // Twenty-six checks. Uses the health engine attached to the power alarms, or a private one.
    static void run(const Check& check);
};

}  // namespace qv
