#pragma once
// The universe choice of the DMX monitor page: the universe text stored under "dmx.universe"
// ("sACN:1", "Art-Net:0", "MA-Net2:3"), reading it back, and which universe is shown.
//
//   DMXMonitorRules::shown(keys, UserDefaults::standard().string("dmx.universe"));
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/UniverseRecords.h"

namespace qv::DMXMonitorRules {

inline constexpr const char* storedKey = "dmx.universe";

std::string universeText(const UniverseKey& key);
// Pieces between colons, empty ones dropped; exactly two, the second a whole decimal number. Any
// protocol name other than "sACN" and "MA-Net2" reads as Art-Net.
std::optional<UniverseKey> readUniverse(const std::string& text);
// The stored universe when it is among the entries, else the first entry, else none. The stored
// text is never rewritten by this fallback.
std::optional<UniverseKey> shown(const std::vector<UniverseKey>& entries, const std::string& stored);
// The picker's entry: "sACN 12", "Art-Net 17 (0:1:1)".
std::string entryText(const UniverseKey& key);

}  // namespace qv::DMXMonitorRules
