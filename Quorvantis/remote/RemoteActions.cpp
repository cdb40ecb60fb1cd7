#include "Quorvantis/remote/RemoteActions.h"

namespace qv {

std::map<std::string, RemoteActions::Handler>& RemoteActions::handlers() {
    static std::map<std::string, Handler> table;
    return table;
}

void RemoteActions::run(const std::string& name, const nlohmann::json& payload, Reply reply) {
    const auto it = handlers().find(name);
    if (it == handlers().end()) return reply(std::nullopt, "unbekannte Aktion");
    try {
        it->second(payload, reply);
    } catch (const std::exception& failure) {
        reply(std::nullopt, failure.what());
    }
}

}  // namespace qv
