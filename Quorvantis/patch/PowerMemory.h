#pragma once
// The remembered power per fixture type: once a fixture of a type has a power value, other
// fixtures of that type without one receive it. A server or standalone program stores it under the
// setting "patch.powerByType" as a map from type key to watts; a client holds the server's copy in
// memory (replaced by every apply of the patch mirror) and sends its own changes as the setting.
//
//   PowerMemory::remember(spot, 575);      // "generic|par 64" -> 575
//   PowerMemory::power(otherSpot);         // 575 for the same maker and model
#include <map>
#include <optional>
#include <string>

namespace qv {

struct PatchFixture;

class PowerMemory {
public:
    PowerMemory() = delete;

    static constexpr const char* defaultsKey = "patch.powerByType";

    // Manufacturer and model, each trimmed of tabs and Unicode spaces (not line breaks) and
    // lower-cased, the non-empty ones joined by "|" ("glp|impression x5"); empty when both are empty.
    static std::string key(const PatchFixture& fixture);
    // The whole memory. Stored: empty when the setting is missing, no map, or holds a value that is
    // no number. Client: a copy of the server's values. Any thread.
    static std::map<std::string, double> all();
    // Replaces the whole memory; on a client the local copy first, then the setting goes to the server.
    static void setAll(const std::map<std::string, double>& values);
    static std::optional<double> power(const PatchFixture& fixture);
    // Stores the watts under the fixture's type key; nothing for an empty key or watts not above 0.
    static void remember(const PatchFixture& fixture, double watts);

    // Client: takes the server's memory as received with the patch mirror (nothing is sent back).
    static void replaceRemoteValues(std::map<std::string, double> values);
};

}  // namespace qv
