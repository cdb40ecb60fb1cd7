#pragma once
// The push endpoints of the web API ("/api/push/<action>", POST) and the check that a browser
// subscription names one of the browser makers' push services. Storing and delivering belong to
// the web server's push subscriptions, which install themselves as the `PushSubscriptions` below;
// while none is installed nothing is attached: "status" knows no subscription, "subscribe" answers
// 503 "nicht bereit", "test" finds no stored endpoint.
//
//   WebAPI::allowedPushEndpoint("https://fcm.googleapis.com/fcm/send/x")   // true
//
// Main queue only.
#include "Quorvantis/api/WebAPIInput.h"

#include <chrono>
#include <optional>
#include <string>

namespace qv {

struct HTTPRequest;
struct HTTPResponse;

namespace WebAPI {

// What the push endpoints need of the subscription store.
class PushSubscriptions {
public:
    virtual ~PushSubscriptions() = default;
    virtual int count() const = 0;
    virtual bool contains(const std::string& endpoint) const = 0;
    // Replaces an entry with the same endpoint and saves.
    virtual void add(const std::string& endpoint, const std::string& p256dh, const std::string& auth,
                     const std::string& device, const std::string& ip) = 0;
    virtual void remove(const std::string& endpoint) = 0;
    virtual void noteIP(const std::string& endpoint, const std::string& ip) = 0;
    virtual bool webPushOn() const = 0;
    // The public VAPID key for the browsers' subscriptions (the info answer carries it).
    virtual std::string vapidKey() const = 0;
    // Starts the test message to one endpoint, or to every subscription for none.
    virtual void startTest(const std::optional<std::string>& only) = 0;

    static PushSubscriptions* installed();
    static void install(PushSubscriptions* store);
};

inline constexpr int maxPushSubscriptions = 20;

// The answer of one action; `now` decides the once-a-minute rule of "test".
HTTPResponse pushAction(const std::string& action, const HTTPRequest& request, bool authed, bool signedCall,
                        std::chrono::system_clock::time_point now);

// The process-wide time of the last test started through the route (tests reset it).
void resetLastPushTest();

}  // namespace WebAPI
}  // namespace qv
