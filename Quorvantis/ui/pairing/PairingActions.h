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

#include "Quorvantis/remote/NearbyDevices.h"
#include "Quorvantis/remote/PairingStore.h"

namespace qv {

// A pairing link as plain values: the device it names, where it answers and its six-digit code.
struct PairSheetLink {
    PairingStore::Kind kind = PairingStore::Kind::server;
    std::string host;
    int port = 0;
    std::string id;
    std::string code;
    bool operator==(const PairSheetLink&) const = default;
};

struct PairingActions {
    using Parsed = std::variant<PairSheetLink, std::string>;  // the link, or why it is unusable (German)
    using Outcome = std::function<void(std::string text, bool failed)>;

    NearbyDevices::Probe probe;
    std::function<Parsed(const std::string& url)> parse;
    std::function<void(const PairSheetLink& link, const std::string& name, Outcome outcome)> pair;

    // The program's operations: the identity probe over HTTP; parse and pair until the pairing-link
    // layer is connected answer with a German failure.
    static PairingActions& standard();
};

}  // namespace qv
