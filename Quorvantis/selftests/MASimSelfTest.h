#pragma once
// Self-test of the MA-Net simulator against the codec and the session watch ("--selftest-masim"):
// the simulator's announcements are built in memory, unwrapped and parsed as the MA-Net reception
// does, and the heard stations go straight to a health engine in dry-run mode. Twelve checks
// (codec, two sessions in sync, a take-over by the backup with exactly its role problem, version
// and show-file differences); "ALLES OK" or "FEHLER" last. No sockets.
#include "NetCore/simulators/lighting/MASimulator.h"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/NetConfig.h"

#include <functional>
#include <iosfwd>
#include <vector>

namespace qv {

class MASimSelfTest {
public:
    // The stations the monitor would hear on loopback from a simulator with this configuration.
    static std::vector<MANetStation> stations(const MASimulator::Config& config);
    // One device per simulator station, with the MA role of its table entry.
    static std::vector<NetDevice> devices();

    // `wait` lets the main queue run for the given seconds (the role problem's delay); true when
    // every check passed.
    static bool run(std::ostream& out, const std::function<void(double)>& wait);
    static bool run();
};

}  // namespace qv
