#pragma once
// The web server's push subscriptions as the web API's push endpoints see them. Installs itself
// for the API while it lives.
//
//   qv::WebPushSubscriptions subscriptions(qv::WebPush::shared());   // start-up, after push.start()
#include "Quorvantis/api/WebAPIPush.h"

namespace qv {

class WebPush;

class WebPushSubscriptions final : public WebAPI::PushSubscriptions {
public:
    explicit WebPushSubscriptions(WebPush& push);
    ~WebPushSubscriptions() override;
    WebPushSubscriptions(const WebPushSubscriptions&) = delete;
    WebPushSubscriptions& operator=(const WebPushSubscriptions&) = delete;

    int count() const override;
    bool contains(const std::string& endpoint) const override;
    void add(const std::string& endpoint, const std::string& p256dh, const std::string& auth, const std::string& device,
             const std::string& ip) override;
    void remove(const std::string& endpoint) override;
    void noteIP(const std::string& endpoint, const std::string& ip) override;
    bool webPushOn() const override;
    std::string vapidKey() const override;
    void startTest(const std::optional<std::string>& only) override;

private:
    WebPush& push_;
};

}  // namespace qv
