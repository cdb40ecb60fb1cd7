#pragma once
// Asks a device at an address for its identity proof with a fresh challenge and checks it without
// a pinned key: what the nearby-device search and the pair sheet show as "Kennung vom Gerät
// bestätigt". The transfer runs on the worker pool; the answer comes back on the main queue.
//
//   IdentityProbe::probe("169.254.255.1", 8470, 1.5, [](std::optional<QVIdentity::Proof> proof) { ... });
#include <functional>
#include <optional>
#include <string>

#include "core/identity/QVIdentity.h"

namespace qv {

class IdentityProbe {
public:
    IdentityProbe() = delete;

    using Answer = std::function<void(std::optional<QVIdentity::Proof>)>;

    // None when the device does not answer within `timeout` seconds or its proof does not verify.
    static void probe(const std::string& host, int port, double timeout, Answer answer);
    // The same, blocking (worker threads and tests).
    static std::optional<QVIdentity::Proof> probeNow(const std::string& host, int port, double timeout);
};

}  // namespace qv
