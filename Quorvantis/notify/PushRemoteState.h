#pragma once
// The push settings of a server as its clients see them (mirrored as "push"), with the outcomes of
// its channels. The seven channel secrets never travel: only whether each is set does. A reader
// accepts a body without the five per-channel warnings flags (an older server) and then takes
// "includeWarnings" for each; every other key listed as always present is required, and fromJSON
// throws RemoteDecodingError when one is missing or of the wrong type.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Quorvantis/notify/PushService.h"

namespace qv {

struct PushRemoteState {
    bool enabled = false;
    bool includeWarnings = true;
    bool ntfyWarnings = true;
    bool pushoverWarnings = true;
    bool telegramWarnings = true;
    bool webhookWarnings = true;
    bool webPushWarnings = true;
    bool includeCleared = true;
    long long maxPerMinute = 6;
    bool webPushOn = true;
    bool ntfyOn = false;
    std::string ntfyServer;
    bool ntfyTopicSet = false;
    bool ntfyTokenSet = false;
    bool pushoverOn = false;
    bool pushoverSet = false;
    bool telegramOn = false;
    bool telegramSet = false;
    bool webhookOn = false;
    bool webhookSet = false;
    std::optional<std::string> lastResult;
    std::map<std::string, ChannelResult> channelResults;
    long long sentCount = 0;

    bool operator==(const PushRemoteState&) const = default;

    // The server's state: its configuration, secrets reduced to flags, and its channel outcomes.
    static PushRemoteState of(PushService& service);
    nlohmann::json toJSON() const;
    static std::optional<PushRemoteState> fromJSON(const nlohmann::json& json);
    // A client takes the plain settings into its own configuration (its own secrets stay) and the
    // outcomes; the whole state is kept as the service's remote secrets.
    void applyTo(PushService& service) const;
};

}  // namespace qv
