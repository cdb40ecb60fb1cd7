#pragma once
// The administration of managed bridges, as far as pairing needs it: the paired bridges with their
// device ids, the last message, pairing by address and code, and unpairing. The bridge protocol is
// not part of this program yet: until it is, `pairWith` is empty, a pairing lists no bridge and the
// caller reports the failure. Main queue.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class BridgeAdmin {
public:
    struct Bridge {
        std::string host;    // as paired: the bare host for port 8480, else "host:port"
        std::string device;  // the bridge's device id
    };

    static BridgeAdmin& shared();

    std::vector<Bridge> bridges;
    std::optional<std::string> message;  // the outcome of the last operation, when it has one

    // Pairs with the bridge at the address; never fails, the outcome is read from `bridges` and
    // `message` afterwards.
    void pair(const std::string& host, const std::string& code, std::function<void()> done);
    void unpair(const Bridge& bridge, std::function<void()> done);

    // The bridge protocol's operations, installed by the bridges feature (and by tests).
    std::function<void(const std::string& host, const std::string& code, std::function<void()> done)> pairWith;
    std::function<void(const Bridge& bridge, std::function<void()> done)> unpairFrom;
};

}  // namespace qv
