#include "Quorvantis/push/WebPushSubscription.h"

#include "NetCore/webpush/WebPushCrypto.h"
#include "core/admin/AdminSessions.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace qv {

nlohmann::json WebPushSubscription::toJSON() const {
    nlohmann::json json{{"endpoint", endpoint}, {"p256dh", p256dh},     {"auth", auth},
                        {"device", device},     {"created", toReferenceSeconds(created)}};
    if (ip) json["ip"] = *ip;
    return json;
}

std::optional<WebPushSubscription> WebPushSubscription::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    for (const char* key : {"endpoint", "p256dh", "auth", "device"})
        if (!json.contains(key) || !json[key].is_string()) return std::nullopt;
    if (!json.contains("created") || !json["created"].is_number()) return std::nullopt;
    const auto created = fromReferenceSeconds(json["created"].get<double>());
    if (!created) return std::nullopt;
    WebPushSubscription out{json["endpoint"], json["p256dh"], json["auth"], json["device"], *created, std::nullopt};
    if (const auto it = json.find("ip"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) return std::nullopt;
        out.ip = it->get<std::string>();
    }
    return out;
}

bool WebPushSubscription::keysUsable() const {
    const auto point = WebPushCrypto::fromBase64url(p256dh);
    return point && WebPushCrypto::fromBase64url(auth) && P256Key::publicFromUncompressed(*point) != nullptr;
}

std::string WebPushSubscription::deviceID() const { return AdminSessions::tokenHash(endpoint).substr(0, 16); }

std::string WebPushSubscription::encodeList(const std::vector<WebPushSubscription>& list) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& item : list) array.push_back(item.toJSON());
    return array.dump();
}

std::optional<std::vector<WebPushSubscription>> WebPushSubscription::decodeList(const std::string& text, int* dropped) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<WebPushSubscription> list;
    int bad = 0;
    for (const auto& item : json) {
        if (auto subscription = fromJSON(item)) {
            list.push_back(std::move(*subscription));
        } else {
            ++bad;
        }
    }
    if (dropped) *dropped = bad;
    return list;
}

}  // namespace qv
