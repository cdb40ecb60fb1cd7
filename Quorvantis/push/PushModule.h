#pragma once
// Web Push of a running program: the push service with its subscriptions and VAPID key, the store
// the web API's push endpoints write to, and (on a server) the merge of push settings a client writes.
// Main queue only.
#include <memory>

#include "Quorvantis/base/Module.h"

namespace qv {

class NetworkModule;
class WebPushSubscriptions;

class PushModule final : public Module {
public:
    PushModule(const ProcessSetup& setup, NetworkModule& network);
    ~PushModule() override;

    void registerRemote() override;
    void start() override;  // a client starts nothing

private:
    ProcessSetup setup_;
    NetworkModule& network_;
    std::unique_ptr<WebPushSubscriptions> subscriptions_;
};

}  // namespace qv
