#pragma once
// A pairing link read into a checked record. Every refusal carries one German sentence, and a
// refused link is never acted on.
//
//   auto result = PairLinkData::parse("quorvantis://koppeln?host=pi.local&port=8470&id=…&code=907135");
//   if (auto* link = std::get_if<PairLinkData::Link>(&result)) ... else std::get<PairLinkData::PairError>(result).message
//
// The checks run in a fixed order (scheme and host, "host", "id", "code", "port", "kind", "fp") and
// the first that fails decides. Item names count with their letter case; the first item of a name
// counts; values lose spaces and tabs at both ends; an item without a value is absent.
#include "Quorvantis/remote/PairingStore.h"
#include "core/identity/QVIdentity.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qv {

class PairLinkData {
public:
    PairLinkData() = delete;

    static constexpr int serverPort = 8470;
    static constexpr int bridgePort = 8480;

    struct Link {
        std::string host;  // as given in the link, letter case kept
        int port = serverPort;
        std::string id;    // 32 lower-case hex digits
        std::string code;  // six numerals, as given
        PairingStore::Kind kind = PairingStore::Kind::server;
        bool operator==(const Link&) const = default;
    };

    struct PairError {
        std::string message;
        bool operator==(const PairError&) const = default;
    };

    static std::variant<Link, PairError> parse(std::string_view url);

    // Asks whoever answers at host and port for an identity proof of a fresh challenge and hands it
    // to `done` on the main queue when it verifies (without a pinned key); none for every kind of
    // trouble. The request runs on a worker thread.
    static constexpr double probeTimeout = 3;
    using ProofDone = std::function<void(std::optional<QVIdentity::Proof>)>;
    static void probe(const std::string& host, int port, double timeout, ProofDone done);
    // "http://host:port/api/v2/identity?challenge=…", an IPv6 host in brackets.
    static std::string probeURL(const std::string& host, int port, const std::string& challenge);

    // Pairs with the device of the link once it has proved to be the device the link names; before
    // that the code is not sent. `done` gets the German text to show and whether it is a failure.
    // `name` is how this computer introduces itself to a server. Main queue.
    using PairDone = std::function<void(std::string text, bool failed)>;
    static void pair(const Link& link, const std::string& name, PairDone done);
};

}  // namespace qv
