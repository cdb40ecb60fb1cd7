#include "Quorvantis/remote/ClientActionSender.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/SettingsStore.h"

namespace qv {

void ClientActionSender::send(const std::string& name, const nlohmann::json& payload) {
    RemoteActions::send(name, payload);
}

void ClientActionSender::connectClient() {
    static ClientActionSender sender;
    RemoteActionSender::install(&sender);
    SettingsStore::setUpload([](const std::string& key, const std::optional<nlohmann::json>& value) {
        RemoteClient::shared().putConfig(key, value);
    });
}

}  // namespace qv
