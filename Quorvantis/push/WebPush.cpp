#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/push/WebPushRemote.h"

#include "NetCore/webpush/WebPushCrypto.h"
#include "core/identity/Ed25519.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/notify/NoticeLevel.h"
#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/web/WebServer.h"
#include "platform/Keychain.h"
#include "platform/WorkerPool.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace qv {
namespace {

std::string pushNewUUID() {
    const auto bytes = secureRandomBytes(16);
    std::string hex;
    static const char* digits = "0123456789ABCDEF";
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint8_t byte = bytes[i];
        if (i == 6) byte = static_cast<std::uint8_t>((byte & 0x0f) | 0x40);  // version 4
        if (i == 8) byte = static_cast<std::uint8_t>((byte & 0x3f) | 0x80);  // RFC 4122 variant
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0f];
        if (i == 3 || i == 5 || i == 7 || i == 9) hex += '-';
    }
    return hex;
}

std::string pushChannelName(const WebPushSubscription& subscription) {
    return "Web-Push " + (subscription.device.empty() ? std::string("Gerät") : subscription.device);
}

}  // namespace

WebPush& WebPush::shared() {
    static WebPush push;
    return push;
}

void WebPush::start(NetworkMonitor* network) {
    network_ = network;
    // Clients that show notices themselves get no push of the same notice.
    RemoteServer::setNoticeClientSeen(
        [](const std::string& address, Clock::WallTime now) { WebPush::shared().noteMacClient(address, now); });
    if (started_ || ClientMode::active()) return;
    started_ = true;
    loadKey();
    loadSubscriptions();
    WebPushRemote::registerActions();
    // The push service hands alarms to the browsers through this feature.
    auto& service = PushService::shared();
    service.webBroadcast = [](const std::string& title, const std::string& body) {
        WebPush::shared().broadcastPush(title, body, std::nullopt, std::nullopt);
    };
    service.webSubscriptionsPresent = [] { return !WebPush::shared().pushSubscriptions().empty(); };
}

void WebPush::resetForTests() {
    started_ = false;
    subscriptions_.clear();
    vapidKey_.reset();
    keyLoaded_ = false;
    keyTrouble_.reset();
    subscriptionsLocked_ = false;
    macClients_.clear();
    deliver_ = nullptr;
}

void WebPush::loadKey() {
    if (keyLoaded_) return;
    keyLoaded_ = true;
    if (const auto raw = Keychain::get(keychainService, vapidItem))
        if (auto key = P256Key::fromPrivateScalar(*raw)) {
            vapidKey_ = std::move(*key);
            return;
        }
    if (Keychain::contains(keychainService, vapidItem)) {
        // A new key would silently cut off every browser subscribed with the stored one.
        keyTrouble_ = std::string("VAPID-Schlüssel in der Schlüsselablage nicht lesbar – Eintrag „") + vapidItem +
                      "“ bleibt unverändert, Web-Push sendet nicht";
        std::fprintf(stderr, "Web-Push: %s\n", keyTrouble_->c_str());
        return;
    }
    vapidKey_ = P256Key::generate();
    if (!Keychain::set(keychainService, vapidItem, vapidKey_->privateScalar()))
        std::fprintf(stderr, "Web-Push: VAPID-Schlüssel nicht gespeichert\n");
}

void WebPush::loadSubscriptions() {
    const auto text = Keychain::getText(keychainService, subscriptionsItem);
    if (!text) return;
    int dropped = 0;
    auto list = WebPushSubscription::decodeList(*text, &dropped);
    if (!list) {
        std::fprintf(stderr, "Web-Push: gespeicherte Abos nicht lesbar\n");
        // Kept for inspection; a list that cannot even be moved is never written over in this run.
        subscriptionsLocked_ = !Keychain::setAside(keychainService, subscriptionsItem, "Web-Push-Abos").movedAside;
        return;
    }
    // A subscription whose keys can never encrypt a message is useless: it goes, the rest stays.
    const auto before = list->size();
    std::erase_if(*list, [](const WebPushSubscription& s) { return !s.keysUsable(); });
    const auto unusable = static_cast<int>(before - list->size());
    subscriptions_ = std::move(*list);
    if (dropped + unusable > 0) {
        std::fprintf(stderr, "Web-Push: %d beschädigte Abos verworfen\n", dropped + unusable);
        // The stored list as it was stays aside; the cleaned one replaces it.
        subscriptionsLocked_ = !Keychain::setAside(keychainService, subscriptionsItem, "Web-Push-Abos").movedAside;
        savePush();
    }
}

void WebPush::savePush() const {
    if (subscriptionsLocked_) return;
    Keychain::setText(keychainService, subscriptionsItem, WebPushSubscription::encodeList(subscriptions_));
}

void WebPush::addSubscription(WebPushSubscription subscription) {
    std::erase_if(subscriptions_, [&](const WebPushSubscription& s) { return s.endpoint == subscription.endpoint; });
    subscriptions_.push_back(std::move(subscription));
    savePush();
    announce();
}

void WebPush::noteSubscriptionIP(const std::string& endpoint, const std::string& ip) {
    const auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                                 [&](const WebPushSubscription& s) { return s.endpoint == endpoint; });
    if (it == subscriptions_.end() || it->ip == ip) return;
    it->ip = ip;
    savePush();
    announce();
}

void WebPush::removeSubscription(const std::string& endpoint) {
    if (ClientMode::active()) {
        if (auto* sender = alarms::RemoteActionSender::installed()) sender->send("web.push.remove", {{"id", endpoint}});
        return;
    }
    std::erase_if(subscriptions_, [&](const WebPushSubscription& s) { return s.endpoint == endpoint; });
    savePush();
    announce();
}

void WebPush::noteMacClient(const std::string& ip, Clock::WallTime now) {
    std::erase_if(macClients_, [&](const auto& entry) { return now - entry.second > std::chrono::seconds(600); });
    macClients_[ip] = now;
}

const P256Key* WebPush::vapidKey() {
    loadKey();
    return vapidKey_ ? &*vapidKey_ : nullptr;
}

std::string WebPush::vapidPublicKey() {
    const auto* key = vapidKey();
    return key ? WebPushCrypto::base64url(key->publicUncompressed()) : std::string();
}

std::string WebPush::subject() const {
    const auto& web = WebServer::shared();
    if (!web.config().pushSubject.empty()) return web.config().pushSubject;
    if (const auto https = web.httpsURL()) return *https;
    if (web.tailscale().dnsName) return "https://" + *web.tailscale().dnsName;
    return placeholderSubject;
}

void WebPush::sendTestPush() {
    if (ClientMode::active()) {
        if (auto* sender = alarms::RemoteActionSender::installed()) sender->send("web.push.test", nlohmann::json::object());
        return;
    }
    broadcastPush(title(NoticeLevel::info, "Quorvantis – Test", true, true), "Benachrichtigungen kommen an", "test",
                  std::nullopt);
}

void WebPush::broadcastPush(const std::string& title, const std::string& body, std::optional<std::string> tag,
                            std::optional<std::string> only) {
    if (ClientMode::active() || subscriptions_.empty()) return;
    const std::string usedTag = tag ? *tag : pushNewUUID();
    std::string payload;
    try {
        payload = nlohmann::json{{"title", title}, {"body", body}, {"tag", usedTag}}.dump();
    } catch (const nlohmann::json::exception&) {
        payload.clear();  // sent empty rather than skipped
    }
    const std::string vapidSubject = subject();
    const auto now = clock().now();
    std::vector<WebPushSubscription> chosen;
    for (const auto& s : subscriptions_) {
        if (only) {
            if (s.endpoint == *only) chosen.push_back(s);
            continue;
        }
        if (usedTag != "test" && s.device.rfind("Mac", 0) == 0 && s.ip) {
            // That Mac shows the notice in its own program.
            const auto seen = macClients_.find(*s.ip);
            if (seen != macClients_.end() && now - seen->second < std::chrono::seconds(60)) continue;
        }
        chosen.push_back(s);
    }
    const P256Key* stored = vapidKey();
    if (!stored) {
        auto& results = PushService::shared();
        for (const auto& subscription : chosen) {
            const std::string name = pushChannelName(subscription);
            results.recordChannelResult(name, {false, name + ": " + keyTrouble_.value_or("kein VAPID-Schlüssel"), now});
        }
        if (!chosen.empty()) announce();
        return;
    }
    const P256Key key = *stored;
    for (const auto& subscription : chosen) {
        Deliver deliver = deliver_ ? deliver_ : Deliver(WebPushSender::send);
        globalQueue().async([deliver, payload, subscription, key, vapidSubject] {
            const auto result = deliver(payload, subscription, key, vapidSubject);
            mainQueue().post([subscription, result] { WebPush::shared().record(subscription, result); });
        });
    }
}

void WebPush::record(const WebPushSubscription& subscription, const WebPushSender::Result& result) {
    const std::string name = pushChannelName(subscription);
    auto& results = PushService::shared();
    const auto now = clock().now();
    if (std::holds_alternative<WebPushSender::Ok>(result)) {
        results.recordChannelResult(name, {true, name + ": zugestellt an Apple/Browser-Pushdienst", now});
    } else if (std::holds_alternative<WebPushSender::Gone>(result)) {
        results.recordChannelResult(name, {false, name + ": Abo abgelaufen – in der Web-App neu aktivieren", now});
        removeSubscription(subscription.endpoint);
        if (network_)
            network_->log(NetEvent::Level::warning,
                          name + ": Abo vom Pushdienst als abgelaufen gemeldet und entfernt – die Web-App meldet sich "
                                 "beim nächsten Öffnen neu an",
                          "Netzwerk", false);
    } else {
        results.recordChannelResult(name, {false, name + ": " + std::get<WebPushSender::Failed>(result).text, now});
    }
    announce();
}

}  // namespace qv
