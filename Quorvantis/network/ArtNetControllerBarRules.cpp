#include "Quorvantis/network/ArtNetControllerBarRules.h"

#include <algorithm>
#include <chrono>

namespace qv {

namespace ArtNetControllerBarRules {

namespace {

constexpr auto recentWindow = std::chrono::seconds(10);

}  // namespace

bool hasArtNetUniverse(const std::vector<UniverseState>& universes) {
    return std::any_of(universes.begin(), universes.end(),
                       [](const UniverseState& u) { return u.key.proto == NetProtocol::artnet; });
}

bool noArtNetData(const std::vector<UniverseState>& universes) {
    return std::none_of(universes.begin(), universes.end(), [](const UniverseState& u) {
        return u.key.proto == NetProtocol::artnet && !u.activeSources().empty();
    });
}

std::vector<ArtControllerLine> lines(const std::vector<ArtControllerState>& controllers, Clock::WallTime now) {
    std::vector<ArtControllerLine> result;
    for (const auto& controller : controllers)
        result.push_back({controller.ip, controller.name == controller.ip ? "Controller" : controller.name,
                          controller.interface, now - controller.lastSeen < recentWindow});
    return result;
}

ArtNetBarHint hint(const std::vector<UniverseState>& universes, bool subscribed, bool controllersKnown) {
    const bool noData = noArtNetData(universes);
    if (noData && hasArtNetUniverse(universes) && !subscribed) return ArtNetBarHint::subscribe;
    if (subscribed && noData && controllersKnown) return ArtNetBarHint::waiting;
    return ArtNetBarHint::none;
}

std::string hintSymbol(ArtNetBarHint hint) {
    switch (hint) {
        case ArtNetBarHint::subscribe: return "info.circle";
        case ArtNetBarHint::waiting: return "hourglass";
        case ArtNetBarHint::none: break;
    }
    return {};
}

std::string hintText(ArtNetBarHint hint) {
    switch (hint) {
        case ArtNetBarHint::subscribe:
            return "Keine Art-Net-Daten beim Rechner sichtbar. Pulte senden meist per Unicast direkt an die Nodes – "
                   "der Rechner sieht das nicht. „Als Empfänger anmelden“ einschalten, dann schickt das Pult die "
                   "Daten auch hierher. Ob ein Node gerade ausgibt, zeigt die Spalte „Status“ trotzdem.";
        case ArtNetBarHint::waiting:
            return "Angemeldet – das Pult braucht ggf. einige Sekunden (nächster ArtPoll), bis es auch hierher sendet.";
        case ArtNetBarHint::none: break;
    }
    return {};
}

std::string switchTooltip(bool clientMode) {
    return std::string("Meldet ") + (clientMode ? "den Server" : "diesen Rechner") +
           " per ArtPollReply als Visualisierer an – das Pult schickt DMX dann auch " +
           (clientMode ? "zum Server" : "hierher") + ".";
}

}  // namespace ArtNetControllerBarRules

}  // namespace qv
