#pragma once
// The power plan checked end to end ("--selftest-power"): phases from circuits, Han circuit
// numbers, planned, measured and effective loads, the circuit assignment and the name proposal.
// Everything is built in memory in stores that never save.
#include <iosfwd>

namespace qv {

class PowerSelfTest {
public:
    PowerSelfTest() = delete;

    // Prints thirteen check lines and "ALLES OK" or "FEHLER"; true when every check passed.
    static bool run(std::ostream& out);
    static bool run();  // on standard output
};

}  // namespace qv
