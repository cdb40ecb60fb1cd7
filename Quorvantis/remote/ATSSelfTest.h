#pragma once
// "--selftest-ats": the program's network permissions allow plain HTTP to servers and bridges on
// the LAN, over Tailscale and by name. They are kept as the property list the program ships
// (ApplicationInfo) or, for a check of another file, as the property list at the given path.
#include <optional>
#include <string>

namespace qv {

class ATSSelfTest {
public:
    ATSSelfTest() = delete;

    static bool run(const std::optional<std::string>& path);
};

}  // namespace qv
