#include "Quorvantis/remote/RemoteActions.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "platform/MainQueue.h"

namespace qv {

std::map<std::string, RemoteActions::Handler>& RemoteActions::handlers() {
    static std::map<std::string, Handler> table;
    return table;
}

void RemoteActions::handle(const std::string& name, const std::string& payload, Answer answer) {
    const auto it = handlers().find(name);
    if (it == handlers().end()) {
        answer(std::nullopt, std::make_exception_ptr(UnknownAction("Unbekannte Aktion: " + name)));
        return;
    }
    try {
        it->second(payload, answer);
    } catch (...) {
        answer(std::nullopt, std::current_exception());
    }
}

void RemoteActions::send(const std::string& name, const nlohmann::json& value) {
    std::string payload;
    try {
        payload = RemoteStateJSON::encode(value);
    } catch (...) {
        payload.clear();  // the command is sent all the same
    }
    mainQueue().post([name, payload] {
        auto& client = RemoteClient::shared();
        client.action(name, payload, [&client, name](std::optional<std::string>, std::exception_ptr error) {
            if (error)
                client.setLastError(name + ": " + RemoteClient::errorText(error), RemoteClient::ErrorSource::action);
        });
    });
}

std::string RemoteOK::encode() const { return nlohmann::json{{"ok", ok}}.dump(); }

std::optional<RemoteOK> RemoteOK::decode(const std::string& bytes) {
    const auto json = nlohmann::json::parse(bytes, nullptr, false);
    if (!json.is_object() || !json.contains("ok") || !json["ok"].is_boolean()) return std::nullopt;
    return RemoteOK{json["ok"].get<bool>()};
}

}  // namespace qv
