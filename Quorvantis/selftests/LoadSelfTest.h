#pragma once
// The load display of a feed against its supply connector ("--selftest-load"): sums of readings,
// the main text in amps and kW, the stored connector of a meter, its utilisation, a typed-in
// rating and a meter without connector. Works on the shared connector store under a fresh meter
// key and puts the store's entries back at its end.
#include <iosfwd>

namespace qv {

class LoadSelfTest {
public:
    LoadSelfTest() = delete;

    // Eight check lines and "ALLES OK" or "FEHLER"; true when every check passed.
    static bool run(std::ostream& out);
    static bool run();
};

}  // namespace qv
