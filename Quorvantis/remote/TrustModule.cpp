#include "Quorvantis/remote/TrustModule.h"

#include <iostream>

#include "Quorvantis/remote/RemoteServer.h"
#include "Quorvantis/remote/TrustServices.h"
#include "core/identity/DeviceKey.h"

namespace qv {

TrustModule::TrustModule(const ProcessSetup& setup, bool reportsKey) : setup_(setup), reportsKey_(reportsKey) {}

TrustModule::~TrustModule() {
    if (services_) RemoteServer::attach(nullptr);
}

void TrustModule::start() {
    if (started_) return;
    started_ = true;
    if (reportsKey_) {
        DeviceKey::privateKey();
        if (auto trouble = DeviceKey::trouble()) std::cout << *trouble << std::endl;
    }
    // A test server shares the machine with others: its clients never set the machine's clock.
    if (setup_.isServer())
        services_ = std::make_unique<TrustServices>(setup_.kind == ProcessKind::testServer
                                                        ? TrustServices::ClockSetting::never
                                                        : TrustServices::ClockSetting::whenAllowed);
    if (services_) RemoteServer::attach(services_.get());
}

}  // namespace qv
