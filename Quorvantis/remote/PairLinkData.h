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
};

}  // namespace qv
