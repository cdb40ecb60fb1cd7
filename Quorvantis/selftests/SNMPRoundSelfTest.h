#pragma once
// Self-test of the network monitor's SNMP round timing ("--selftest-snmp") against the built-in
// simulators: the jobs of a round run side by side, so two silent devices cost one time-out; a
// device silent for three rounds is paused and says when it is tried next; a paused device no
// longer delays the round; a grandMA2 console is read although its SNMP tick is off. Uses a
// private, never started monitor and puts the stored network configuration back afterwards.
#include <iosfwd>

namespace qv {

class SNMPRoundSelfTest {
public:
    // Prints "OK   "/"FEHL " lines, one information line and "SNMP-Runde: ALLES OK" or
    // "SNMP-Runde: FEHLER"; true when every check passed. A simulator that cannot start gives
    // "FEHL Simulator: …" and false at once.
    static bool run();
    static bool run(std::ostream& out);
};

}  // namespace qv
