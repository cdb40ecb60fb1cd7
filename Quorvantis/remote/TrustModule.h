#pragma once
// The device key and, on a server, the services that check signed requests, keep the trusted clock,
// prove the identity and receive update packages; the "/api/v2/" routes check with them.
// Main queue only.
#include <memory>

#include "Quorvantis/base/Module.h"

namespace qv {

class TrustServices;

class TrustModule final : public Module {
public:
    // With `reportsKey` the device key is decided at start, so its trouble shows at once (the test
    // server leaves that to its first signed request).
    TrustModule(const ProcessSetup& setup, bool reportsKey);
    ~TrustModule() override;

    // Null before the start and in a client.
    TrustServices* services() { return services_.get(); }

    void start() override;

private:
    ProcessSetup setup_;
    bool reportsKey_;
    bool started_ = false;
    std::unique_ptr<TrustServices> services_;
};

}  // namespace qv
