#include "Quorvantis/push/WebPushSubscriptions.h"

#include <algorithm>

#include "Quorvantis/notify/NoticeLevel.h"
#include "Quorvantis/push/WebPush.h"

namespace qv {

WebPushSubscriptions::WebPushSubscriptions(WebPush& push) : push_(push) { install(this); }

WebPushSubscriptions::~WebPushSubscriptions() {
    if (installed() == this) install(nullptr);
}

int WebPushSubscriptions::count() const { return static_cast<int>(push_.pushSubscriptions().size()); }

bool WebPushSubscriptions::contains(const std::string& endpoint) const {
    const auto& all = push_.pushSubscriptions();
    return std::any_of(all.begin(), all.end(), [&](const WebPushSubscription& s) { return s.endpoint == endpoint; });
}

void WebPushSubscriptions::add(const std::string& endpoint, const std::string& p256dh, const std::string& auth,
                               const std::string& device, const std::string& ip) {
    WebPushSubscription subscription;
    subscription.endpoint = endpoint;
    subscription.p256dh = p256dh;
    subscription.auth = auth;
    subscription.device = device;
    subscription.created = clock().now();
    if (!ip.empty()) subscription.ip = ip;
    push_.addSubscription(std::move(subscription));
}

void WebPushSubscriptions::remove(const std::string& endpoint) { push_.removeSubscription(endpoint); }

void WebPushSubscriptions::noteIP(const std::string& endpoint, const std::string& ip) {
    push_.noteSubscriptionIP(endpoint, ip);
}

// The push settings record with its channel switches is not part of this build; its default has
// the Web Push channel on.
bool WebPushSubscriptions::webPushOn() const { return true; }

std::string WebPushSubscriptions::vapidKey() const { return push_.vapidPublicKey(); }

// The route's test: to the named subscription, or to every one for a paired client.
void WebPushSubscriptions::startTest(const std::optional<std::string>& only) {
    push_.broadcastPush(title(NoticeLevel::info, "Quorvantis – Test", true, true), "Benachrichtigungen kommen an", "test",
                        only);
}

}  // namespace qv
