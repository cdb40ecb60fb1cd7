#pragma once
// Checks the one-time taking-over of the predecessor's settings on two throw-away settings domains
// of its own ("<application>.selftest.old" and ".selftest.new"), never on the program's real ones.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace qv {

class MigrationSelfTest {
public:
    // The take-over under test: old domain, new domain -> the notice when settings were taken over.
    using Migrate = std::function<std::optional<std::string>(const std::string&, const std::string&)>;

    // Prints five check lines and "Übernahme: ALLES OK" or "Übernahme: FEHLER"; true when all passed.
    static bool run();
    static bool run(std::ostream& out, const Migrate& migrate);

    static std::string oldDomain();
    static std::string newDomain();
};

}  // namespace qv
