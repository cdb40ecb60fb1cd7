#pragma once
// The state of the pair sheet and the rules that decide what it shows and whether "Koppeln" may be
// pressed. Plain values, no widgets: PairSheet draws them, tests check them as tables.
//
//   PairSheetState state{.device = chosen};
//   state.probed = true; state.proof = answer;
//   bool enabled = state.canPair(state.replaces(serverURL, serverPairings));
#include <map>
#include <optional>
#include <string>

#include "Quorvantis/remote/NearbyDevice.h"
#include "Quorvantis/ui/pairing/PairingActions.h"

namespace qv {

struct PairSheetState {
    // Inputs, fixed for the life of a sheet: a link (opened or scanned) or a listed device.
    std::optional<PairSheetLink> link;
    std::optional<NearbyDevice> device;
    bool scanned = false;

    std::optional<PairSheetLink> scannedLink;
    std::string code;
    bool busy = false;
    std::optional<std::string> message;
    bool failed = false;
    bool success = false;
    std::optional<QVIdentity::Proof> proof;
    bool probed = false;
    bool replace = false;

    struct Target {
        PairingStore::Kind kind;
        std::string host;
        int port;
        std::string id;
        std::string address() const { return host + ":" + std::to_string(port); }
    };
    Target target() const;
    bool mismatch() const;
    std::string productName() const;
    // Which server connection a server pairing would replace; none for a bridge or without a server.
    std::optional<std::string> replaces(const std::optional<std::string>& serverURL,
                                        const std::map<std::string, PairingStore::Info>& serverPairings) const;
    bool hasLink() const { return link || scannedLink; }
    bool canPair(const std::optional<std::string>& replaces) const;
    // The link that "Koppeln" pairs with.
    PairSheetLink pairLink() const;

    // Texts of the sheet.
    std::string title() const;
    std::optional<std::string> warning() const;   // the row about where a link came from
    std::string deviceName() const;
    struct Status {
        std::string text;
        std::string symbol;
        enum class Tone { secondary, red, green, orange } tone;
    };
    Status status() const;
    static std::string replaceLine(const std::string& replaces);
    static std::string clientNote(bool clientMode);
    // What a code scanned inside the sheet does to the state (parse already done).
    void scannedCode(const PairingActions::Parsed& parsed);

    // Only the numerals of a typed code, in their order.
    static std::string digits(const std::string& text);
    // The short form of a device id: its first eight characters as two groups of four joined by "-".
    static std::string kennung(const std::string& id);
    // "host:port" of a server URL, 8470 without a port; empty host when it has none.
    static std::string urlAddress(const std::string& url);
};

}  // namespace qv
