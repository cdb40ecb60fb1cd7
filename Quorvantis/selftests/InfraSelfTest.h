#pragma once
// The infrastructure suite ("--selftest-infra"): every group of checks of the network side in a
// fixed order, each printing through one check operation ("OK   " / "FEHL " lines) that clears
// the run's pass flag on a failure; "ALLES OK" or "FEHLER" last. A group whose subsystem this build
// does not have yet keeps its slot and says so in one "INFO " line: it never counts as passed.
// Runs with the health engine in dry-run mode and a temporary folder "qv-selftest-<UUID>" that it
// removes at the end, however the run ends.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace qv {

class InfraSelfTest {
public:
    using Check = std::function<void(bool ok, const std::string& text)>;

    struct Group {
        std::string title;  // for the "INFO " line of a group that is not built
        // Empty while the group's subsystem is not built.
        std::function<void(const Check& check, const std::filesystem::path& folder)> run;
    };

    // The groups in their fixed order.
    static std::vector<Group> groups();

    // True when no check failed.
    static bool run(std::ostream& out, const std::vector<Group>& groups);
    static bool run();
};

}  // namespace qv
