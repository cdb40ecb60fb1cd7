#pragma once
// What the pairing views need of the pairing-link layer, as replaceable operations: the identity
// probe, the parser of a scanned link address and the pairing itself. `standard()` is what the
// program uses; tests build their own.
//
//   auto& actions = PairingActions::standard();
//   actions.pair(link, "Bühnenrechner", [](std::string text, bool failed) { ... });   // main queue
#include <functional>
#include <string>
#include <variant>

#include "Quorvantis/pairing/NearbyDevices.h"
#include "Quorvantis/remote/PairLinkData.h"

namespace qv {

struct PairingActions {
    using Parsed = std::variant<PairLinkData::Link, std::string>;  // the link, or why it is unusable (German)
    using Outcome = std::function<void(std::string text, bool failed)>;

    NearbyDevices::Probe probe;
    std::function<Parsed(const std::string& url)> parse;
    std::function<void(const PairLinkData::Link& link, const std::string& name, Outcome outcome)> pair;

    // The program's operations: those of the pairing-link layer (PairLinkData).
    static PairingActions& standard();
};

}  // namespace qv
