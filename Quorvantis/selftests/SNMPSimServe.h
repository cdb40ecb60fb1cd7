#pragma once
// "--serve-snmp-sims <seconds> [--faults]": runs the GigaCore and UniFi switch, the UniFi access
// point and the grandMA2 host simulators on loopback for the given time, so outside SNMP tools can
// query them, and meanwhile reads them once with the program's own readers and prints what those
// see. A diagnostic aid: it prints a few "OK"/"FEHL" judgements but always ends normally.
#include <iosfwd>

namespace qv {

class SNMPSimServe {
public:
    static constexpr double longestServe = 86400;

    // Serves `seconds` (clamped to 0…86400; not a number: 10) on the main queue's run loop.
    static void run(double seconds, bool faults);
    // The probe alone (blocking; run off the main queue).
    static void probe(std::ostream& out);
    // The serving time actually used.
    static double clampedSeconds(double seconds);
};

}  // namespace qv
