#pragma once
// What the client reads from its server's answers, apart from the transfer: plain functions over
// the answer's body, so RemoteClient keeps only the decisions. None of them throws.
//
//   const auto refusal = RemoteClientAnswers::refusal(body);     // a status other than 2xx
//   if (refusal.code == "time" && refusal.synchronized == false) ...
//   if (auto challenge = RemoteClientAnswers::clockChallenge(body)) ...
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/identity/QVIdentity.h"

namespace qv {

class RemoteClientAnswers {
public:
    RemoteClientAnswers() = delete;

    // The JSON body of a refusal: "code", "synchronized" and "error", each only when the body is an
    // object and the member has the right type.
    struct Refusal {
        std::optional<std::string> code;
        std::optional<bool> synchronized;
        std::optional<std::string> error;
        bool operator==(const Refusal&) const = default;
    };
    static Refusal refusal(const std::string& body);

    // The body as JSON; none when it is none.
    static std::optional<nlohmann::json> json(const std::string& body);
    // "/api/v2/hello": the members of the object that are texts (none for any other value).
    static std::map<std::string, std::string> helloTexts(const nlohmann::json& answer);

    // "/api/v2/pair": the token (64 characters) and, from a server that has one, its identity
    // proof as sent; none when the token is missing or of another length.
    struct Pairing {
        std::string token;
        std::optional<nlohmann::json> identity;
    };
    static std::optional<Pairing> pairing(const nlohmann::json& answer);

    // "/api/v2/time": the challenge of 32 characters; none for anything else.
    static std::optional<std::string> clockChallenge(const std::string& body);

    // "/api/v2/identity": the proof; none when the body is no JSON or no proof.
    static std::optional<QVIdentity::Proof> identity(const std::string& body);
};

}  // namespace qv
