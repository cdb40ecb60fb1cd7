#include "Quorvantis/ui/pairing/PairingActions.h"

#include "Quorvantis/remote/IdentityProbe.h"

namespace qv {

namespace {

constexpr const char* pairingNotConnectedText = "„Koppeln“ ist in dieser Version noch nicht verfügbar.";

}  // namespace

PairingActions& PairingActions::standard() {
    static PairingActions actions{
        IdentityProbe::probe,
        [](const std::string&) { return Parsed(std::string(pairingNotConnectedText)); },
        [](const PairSheetLink&, const std::string&, Outcome outcome) { outcome(pairingNotConnectedText, true); },
    };
    return actions;
}

}  // namespace qv
