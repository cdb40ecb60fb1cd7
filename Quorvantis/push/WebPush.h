#pragma once
// The web server's Web Push state and its broadcast: the browsers' subscriptions, the server's
// VAPID signing key, the client Macs that show notices themselves, and one delivery per chosen
// subscription whose outcome becomes a channel result of the push service. A subscription the push
// service reports as gone is dropped (and logged as a network event).
//
// The key and the subscriptions (whose "auth" secrets let anyone write to that browser) are kept in
// the keychain, readable by the user only, never in the settings file.
//
// A new key is made only when none was ever stored. Every subscription is bound to the key it was
// made with, so a stored key that cannot be read is never replaced: its item stays as it is, the
// start reports it, nothing is sent and every delivery reports the same error as its channel result.
// Removing the item (the reset of the web settings does) lets the next start make a new key; the
// browsers then subscribe again.
//
//   auto& push = WebPush::shared();
//   push.start(&network);                                   // start-up, not in client mode
//   push.broadcastPush("Quorvantis", "Akku schwach", std::nullopt, std::nullopt);
//
// Main queue only; deliveries run on the worker pool and come back to the main queue.
#include "NetCore/webpush/P256Key.h"
#include "Quorvantis/push/WebPushSender.h"
#include "Quorvantis/push/WebPushSubscription.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class NetworkMonitor;

class WebPush {
public:
    static constexpr const char* keychainService = "quorvantis.web";
    static constexpr const char* subscriptionsItem = "web.push";
    static constexpr const char* vapidItem = "web.vapid";
    static constexpr const char* placeholderSubject = "https://quorvantis.invalid";

    static WebPush& shared();

    // Reads the key (a new one is made and kept when none was stored) and the list.
    void start(NetworkMonitor* network);
    void setNetworkMonitor(NetworkMonitor* network) { network_ = network; }

    const std::vector<WebPushSubscription>& pushSubscriptions() const { return subscriptions_; }
    void addSubscription(WebPushSubscription subscription);
    void noteSubscriptionIP(const std::string& endpoint, const std::string& ip);
    void removeSubscription(const std::string& endpoint);
    void savePush() const;

    void broadcastPush(const std::string& title, const std::string& body, std::optional<std::string> tag,
                       std::optional<std::string> only);
    void sendTestPush();
    void noteMacClient(const std::string& ip, Clock::WallTime now);

    // The signing key; null when a stored key cannot be read (see keyTrouble()).
    const P256Key* vapidKey();
    std::string vapidPublicKey();  // base64url of the uncompressed point, for the info answer ("" without a key)
    // Why there is no key: the German error of start and deliveries.
    const std::optional<std::string>& keyTrouble() const { return keyTrouble_; }
    // The VAPID subject: the configured one, the HTTPS address, the Tailscale name, or a placeholder.
    std::string subject() const;

    // Tests: deliveries go here instead of the push services (same arguments as the sender).
    using Deliver = std::function<WebPushSender::Result(const std::string& payload, const WebPushSubscription&,
                                                        const P256Key&, const std::string& subject)>;
    void setDeliverForTests(Deliver deliver) { deliver_ = std::move(deliver); }
    void resetForTests();

    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    WebPush() = default;
    void loadKey();
    void loadSubscriptions();
    void record(const WebPushSubscription& subscription, const WebPushSender::Result& result);
    void announce() const {
        if (changed_) changed_();
    }

    bool started_ = false;
    std::vector<WebPushSubscription> subscriptions_;
    std::optional<P256Key> vapidKey_;
    bool keyLoaded_ = false;
    std::optional<std::string> keyTrouble_;
    // The stored list could not be read nor moved aside: this run keeps its changes in memory.
    bool subscriptionsLocked_ = false;
    std::map<std::string, Clock::WallTime> macClients_;
    NetworkMonitor* network_ = nullptr;
    Deliver deliver_;
    std::function<void()> changed_;
};

}  // namespace qv
