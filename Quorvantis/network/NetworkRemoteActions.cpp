#include "Quorvantis/network/NetworkRemoteActions.h"

#include <nlohmann/json.hpp>

#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/NetworkRemoteError.h"
#include "Quorvantis/powerboards/TovrelindaxRemote.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

namespace {

const std::string kNetworkActionOK = RemoteOK{}.encode();

// A command without argument: the payload is not read, so any payload gives the same answer.
RemoteActions::Handler networkActionWithoutArgument(std::function<void()> effect) {
    return [effect = std::move(effect)](const std::string&, RemoteActions::Answer answer) {
        effect();
        answer(kNetworkActionOK, nullptr);
    };
}

// The payload as a JSON object; anything else fails the command before any effect.
nlohmann::json networkActionObject(const std::string& payload) {
    auto body = RemoteStateJSON::decode(payload);
    if (!body.is_object()) throw RemoteDecodingError("Die Anfrage passt nicht.");
    return body;
}

}  // namespace

nlohmann::json NetworkRemoteActions::boardHistory(const TovrelindaxStore& store, const std::string& mac) {
    const auto history = store.remoteHistory(mac);
    if (!history) throw NetworkRemoteError::unknown("Verteiler");
    return toJSON(*history);
}

void NetworkRemoteActions::registerActions(NetworkMonitor& monitor) {
    auto& actions = RemoteActions::handlers();
    actions["net.start"] = networkActionWithoutArgument([&monitor] { monitor.start(); });
    actions["net.stop"] = networkActionWithoutArgument([&monitor] { monitor.stop(); });
    actions["net.restart"] = networkActionWithoutArgument([&monitor] {
        if (!monitor.isRunning()) return;
        monitor.stop();
        monitor.start();
    });
    actions["net.clearEvents"] = networkActionWithoutArgument([&monitor] { monitor.clearEvents(); });
    actions["net.clearLighting"] = networkActionWithoutArgument([&monitor] { monitor.clearLightingData(); });
    actions["net.clearNetwork"] = networkActionWithoutArgument([&monitor] { monitor.clearNetworkData(); });
    actions["net.forgetKnown"] = networkActionWithoutArgument([&monitor] {
        auto config = monitor.config();
        if (config.knownMACs.empty()) return;
        config.knownMACs.clear();
        monitor.setConfig(std::move(config));
    });
    actions["tovrelindax.history"] = [](const std::string& payload, RemoteActions::Answer answer) {
        const auto body = networkActionObject(payload);
        const auto mac = body.find("mac");
        if (mac == body.end() || !mac->is_string()) throw RemoteDecodingError("Die Anfrage passt nicht.");
        answer(RemoteStateJSON::encode(boardHistory(TovrelindaxStore::shared(), mac->get<std::string>())), nullptr);
    };
}

}  // namespace qv
