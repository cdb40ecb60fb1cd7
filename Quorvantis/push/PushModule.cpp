#include "Quorvantis/push/PushModule.h"

#include "Quorvantis/network/NetworkModule.h"
#include "Quorvantis/notify/PushSecrets.h"
#include "Quorvantis/push/WebPush.h"
#include "Quorvantis/push/WebPushSubscriptions.h"

namespace qv {

PushModule::PushModule(const ProcessSetup& setup, NetworkModule& network) : setup_(setup), network_(network) {}

PushModule::~PushModule() = default;

void PushModule::registerRemote() {
    if (setup_.isServer()) PushSecrets::registerServerMerge();  // the push settings a client writes
}

void PushModule::start() {
    WebPush::shared().start(&network_.monitor());
    // The API's push endpoints store here, for the life of the program.
    if (!subscriptions_) subscriptions_ = std::make_unique<WebPushSubscriptions>(WebPush::shared());
}

}  // namespace qv
