#pragma once
// On a client, the features' commands (RemoteActionSender) go to the server through
// RemoteActions::send. Installed at start in client mode.
#include "Quorvantis/base/RemoteActionSender.h"

namespace qv {

class ClientActionSender : public RemoteActionSender {
public:
    void send(const std::string& name, const nlohmann::json& payload) override;

    // Connects a client's outgoing requests: the features' commands (through this sender) and the
    // settings store's uploads (RemoteClient::putConfig). Main queue, at start in client mode.
    static void connectClient();
};

}  // namespace qv
