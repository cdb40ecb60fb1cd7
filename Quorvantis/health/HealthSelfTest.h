#pragma once
// Self-test of the health engine's rules ("--selftest-health"): outage severity, the port-down
// rating, down host adapters and the grouped notice texts, driven with made-up devices on one
// engine in dry-run mode (it writes no file). The checks that feed readings and ping replies
// through the network health checks print an "INFO " line that they are not available yet, and
// never count as passed. One line per check, then "ALLES OK" or "FEHLER".
#include <filesystem>
#include <iosfwd>

namespace qv {

class HealthSelfTest {
public:
    HealthSelfTest() = delete;
    // Prints to `out`; true when no check failed. `folder` is the engine's data folder (nothing is
    // written there).
    static bool run(std::ostream& out, const std::filesystem::path& folder);
    static bool run();
};

}  // namespace qv
