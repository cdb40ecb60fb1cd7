#include "Quorvantis/bridges/BridgeAdmin.h"

#include <algorithm>

namespace qv {

BridgeAdmin& BridgeAdmin::shared() {
    static BridgeAdmin admin;
    return admin;
}

void BridgeAdmin::pair(const std::string& host, const std::string& code, std::function<void()> done) {
    if (pairWith) return pairWith(host, code, std::move(done));
    done();
}

void BridgeAdmin::unpair(const Bridge& bridge, std::function<void()> done) {
    if (unpairFrom) return unpairFrom(bridge, std::move(done));
    bridges.erase(std::remove_if(bridges.begin(), bridges.end(),
                                 [&](const Bridge& b) { return b.host == bridge.host && b.device == bridge.device; }),
                  bridges.end());
    done();
}

}  // namespace qv
