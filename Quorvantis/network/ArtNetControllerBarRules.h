#pragma once
// What the strip above the universe table shows: the Art-Net controllers heard sending ArtPoll,
// the tooltip of the switch that answers ArtPoll as a receiver, and the one hint that explains
// why no Art-Net data is seen. Plain values; the widget only lays them out.
#include <string>
#include <vector>

#include "Quorvantis/netextras/NetExtrasRecords.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"

namespace qv {

struct ArtControllerLine {
    std::string ip;
    std::string name;       // "Controller" when the monitor knows no name but the address
    std::string interface;
    bool recent = false;    // heard less than 10 s ago: green, else orange
    bool operator==(const ArtControllerLine&) const = default;
};

enum class ArtNetBarHint { none, subscribe, waiting };

namespace ArtNetControllerBarRules {

inline constexpr const char* heading = "Art-Net-Pulte / Controller";
inline constexpr const char* noControllers = "Noch kein ArtPoll gesehen.";
inline constexpr const char* switchTitle = "Als Empfänger anmelden";

// True when no Art-Net universe has an active sender (also when there is none).
bool noArtNetData(const std::vector<UniverseState>& universes);
bool hasArtNetUniverse(const std::vector<UniverseState>& universes);

std::vector<ArtControllerLine> lines(const std::vector<ArtControllerState>& controllers, Clock::WallTime now);

ArtNetBarHint hint(const std::vector<UniverseState>& universes, bool subscribed, bool controllersKnown);
std::string hintSymbol(ArtNetBarHint hint);  // empty for none
std::string hintText(ArtNetBarHint hint);    // empty for none

// Names this computer, or the server when running as its client.
std::string switchTooltip(bool clientMode);

}  // namespace ArtNetControllerBarRules

}  // namespace qv
