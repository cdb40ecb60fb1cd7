#pragma once
// The remembered power per fixture type: once a fixture of a type has a power value, other
// fixtures of that type without one receive it. Stored under the setting "patch.powerByType" as a
// map from type key to watts.
#include <map>
#include <optional>
#include <string>

namespace qv {

struct PatchFixture;

class PowerMemory {
public:
    PowerMemory() = delete;

    static constexpr const char* defaultsKey = "patch.powerByType";

    // Manufacturer and model, each trimmed of blanks and tabs and lower-cased, the non-empty ones
    // joined by "|" ("glp|impression x5"); empty when both are empty.
    static std::string key(const PatchFixture& fixture);
    // The stored table; members that are not numbers are left out.
    static std::map<std::string, double> all();
    static void setAll(const std::map<std::string, double>& values);
    static std::optional<double> power(const PatchFixture& fixture);
    // Stores the watts under the fixture's type key; nothing for an empty key or watts not above 0.
    static void remember(const PatchFixture& fixture, double watts);
};

}  // namespace qv
