#include "Quorvantis/remote/RemoteClientAnswers.h"

namespace qv {

RemoteClientAnswers::Refusal RemoteClientAnswers::refusal(const std::string& body) {
    Refusal result;
    const auto object = nlohmann::json::parse(body, nullptr, false);
    if (!object.is_object()) return result;
    if (const auto code = object.find("code"); code != object.end() && code->is_string())
        result.code = code->get<std::string>();
    if (const auto synced = object.find("synchronized"); synced != object.end() && synced->is_boolean())
        result.synchronized = synced->get<bool>();
    if (const auto error = object.find("error"); error != object.end() && error->is_string())
        result.error = error->get<std::string>();
    return result;
}

std::optional<nlohmann::json> RemoteClientAnswers::json(const std::string& body) {
    auto value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::map<std::string, std::string> RemoteClientAnswers::helloTexts(const nlohmann::json& answer) {
    std::map<std::string, std::string> texts;
    if (!answer.is_object()) return texts;
    for (const auto& [key, value] : answer.items())
        if (value.is_string()) texts[key] = value.get<std::string>();
    return texts;
}

std::optional<RemoteClientAnswers::Pairing> RemoteClientAnswers::pairing(const nlohmann::json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const auto token = answer.find("token");
    if (token == answer.end() || !token->is_string() || token->get_ref<const std::string&>().size() != 64)
        return std::nullopt;
    Pairing result{token->get<std::string>(), std::nullopt};
    if (const auto identity = answer.find("identity"); identity != answer.end()) result.identity = *identity;
    return result;
}

std::optional<std::string> RemoteClientAnswers::clockChallenge(const std::string& body) {
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    const auto challenge = answer.find("challenge");
    if (challenge == answer.end() || !challenge->is_string() || challenge->get_ref<const std::string&>().size() != 32)
        return std::nullopt;
    return challenge->get<std::string>();
}

std::optional<QVIdentity::Proof> RemoteClientAnswers::identity(const std::string& body) {
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_discarded()) return std::nullopt;
    return QVIdentity::Proof::fromJSON(answer);
}

}  // namespace qv
