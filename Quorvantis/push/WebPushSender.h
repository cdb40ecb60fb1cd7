#pragma once
// Delivers one Web Push message to one subscription: the payload encrypted for the browser (RFC
// 8291), one POST to its push service with the VAPID header (RFC 8292), judged by the HTTP status.
// At most one request; redirects are never followed; blocking (run it on a worker).
//
//   auto result = WebPushSender::send(payload, subscription, vapidKey, "mailto:technik@example.org");
//   if (std::holds_alternative<WebPushSender::Gone>(result)) drop(subscription);
#include "NetCore/webpush/P256Key.h"
#include "Quorvantis/push/WebPushSubscription.h"

#include <string>
#include <variant>

namespace qv {

namespace WebPushSender {

struct Ok {};
struct Gone {};
struct Failed {
    std::string text;
};
using Result = std::variant<Ok, Gone, Failed>;

// RFC 8291: one 4096-byte record carries at most 3993 payload bytes.
inline constexpr std::size_t maxPayload = 3993;

Result send(const std::string& payload, const WebPushSubscription& subscription, const P256Key& key,
            const std::string& subject);

// The verdict on the push service's answer: 2xx ok, 404 and 410 gone, anything else failed with
// "HTTP {status} " and the start of the answer as UTF-8.
Result judge(long status, const std::string& answer);

// Plain http to a loopback push service (a test receiver); off unless switched on.
void setLoopbackHTTPAllowed(bool allowed);
bool loopbackHTTPAllowed();

}  // namespace WebPushSender
}  // namespace qv
