#include "Quorvantis/remote/RemoteConfig.h"

#include "Quorvantis/remote/ConfigTransfer.h"

#include <nlohmann/json.hpp>

namespace qv {

std::vector<std::pair<std::string, RemoteConfig::Apply>>& RemoteConfig::appliers() {
    static std::vector<std::pair<std::string, Apply>> list;
    return list;
}

bool RemoteConfig::applied(const std::string& key) {
    // A copy: an action may register further appliers while the list is walked.
    const auto list = appliers();
    bool any = false;
    for (const auto& [prefix, action] : list) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        any = true;
        if (action) action(key);
    }
    return any;
}

bool RemoteConfig::writable(const std::string& key) {
    if (!ConfigTransfer::include(key)) return false;
    for (const char* prefix : {"web.vapid", "web.sessions", "web.push", "client.", "server.address",
                             "clock.fromClients"}) {
        if (key.rfind(prefix, 0) == 0) return false;
    }
    return key.size() < 200;
}

std::map<std::string, RemoteConfig::Prepare>& RemoteConfig::preparers() {
    static std::map<std::string, Prepare> table;
    return table;
}

nlohmann::json RemoteConfig::prepared(const std::string& key, const nlohmann::json& value) {
    const auto it = preparers().find(key);
    if (it == preparers().end() || !it->second) return value;
    return it->second(value);
}

bool RemoteConfig::deletable(const std::string& key) { return writable(key) && !preparers().count(key); }

}  // namespace qv
