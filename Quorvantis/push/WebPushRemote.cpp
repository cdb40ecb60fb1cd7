#include "Quorvantis/push/WebPushRemote.h"

#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/notify/PushService.h"
#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/remote/RemoteActions.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace qv::WebPushRemote {

void registerActions() {
    auto& actions = RemoteActions::handlers();
    actions["web.push.test"] = [](const std::string&, RemoteActions::Answer answer) {
        WebPush::shared().sendTestPush();
        answer(std::string(R"({"ok":true})"), nullptr);
    };
    actions["push.testAlarm"] = [](const std::string&, RemoteActions::Answer answer) {
        PushService::shared().sendTestAlarm();
        answer(std::string(R"({"ok":true})"), nullptr);
    };
    actions["web.push.remove"] = [](const std::string& bytes, RemoteActions::Answer answer) {
        const auto payload = nlohmann::json::parse(bytes, nullptr, false);
        // A payload without the device's id is the client's mistake, refused with the same words.
        if (!payload.is_object() || !payload.contains("id") || !payload["id"].is_string())
            return answer(std::nullopt, std::make_exception_ptr(RemoteDecodingError(goneText)));
        const std::string id = payload["id"];
        auto& push = WebPush::shared();
        const auto& list = push.pushSubscriptions();
        const auto it = std::find_if(list.begin(), list.end(), [&](const WebPushSubscription& s) { return s.deviceID() == id; });
        if (it == list.end()) return answer(std::nullopt, std::make_exception_ptr(std::runtime_error(goneText)));
        push.removeSubscription(std::string(it->endpoint));
        answer(std::string(R"({"ok":true})"), nullptr);
    };
}

}  // namespace qv::WebPushRemote
