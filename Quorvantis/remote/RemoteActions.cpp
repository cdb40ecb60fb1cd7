#include "Quorvantis/remote/RemoteActions.h"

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

}  // namespace qv
