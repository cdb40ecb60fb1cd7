#pragma once
// Whether this process is a test client: a copy of the program whose executable name (the
// application identifier here) ends with ".testclient". Only such a copy takes a pairing token from
// the environment and runs the test hooks of the poll loop; the installed program never does,
// whatever its environment holds.
#include <optional>
#include <string_view>

namespace qv {

class TestClient {
public:
    TestClient() = delete;

    static bool active();
    static bool isTestClientName(std::string_view executableName);
    // Tests only: forces the answer (none: the executable's name decides again).
    static void setActiveForTests(std::optional<bool> active);
};

}  // namespace qv
