#pragma once
// One browser's push subscription: the push service address it gave (its identity), its two keys
// (base64url as the browser gives them), a display name and when/from where it subscribed.
//
//   auto list = WebPushSubscription::decodeList(bytes, &dropped);   // item by item
//   auto bytes = WebPushSubscription::encodeList(list);
#include "platform/Clock.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace qv {

struct WebPushSubscription {
    std::string endpoint;
    std::string p256dh;
    std::string auth;
    std::string device;
    Clock::WallTime created{};
    std::optional<std::string> ip;
    bool operator==(const WebPushSubscription&) const = default;

    nlohmann::json toJSON() const;
    // Every key but "ip" required; none when one is missing or of the wrong type.
    static std::optional<WebPushSubscription> fromJSON(const nlohmann::json& json);

    // Whether both keys decode and the public key is a P-256 point: one that fails can never be
    // delivered to.
    bool keysUsable() const;
    // What a client sees of it: 16 hex digits of the endpoint's SHA-256.
    std::string deviceID() const;

    static std::string encodeList(const std::vector<WebPushSubscription>& list);
    // A damaged entry is dropped (and counted), the others are kept; unreadable text gives none.
    static std::optional<std::vector<WebPushSubscription>> decodeList(const std::string& text, int* dropped = nullptr);
};

}  // namespace qv
