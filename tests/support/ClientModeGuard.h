#pragma once
// Client mode is process-wide: a test that forces it must put it back, or every later test in the
// same program runs as a client. The guard forces the decision for its lifetime and afterwards lets
// the settings decide again (and restores the server override it found), also when an assertion
// ends the test early.
//
//   qvtest::ClientModeGuard client(true);
#include "Quorvantis/base/ClientMode.h"

#include <optional>
#include <string>

namespace qvtest {

class ClientModeGuard {
public:
    explicit ClientModeGuard(std::optional<bool> active) : override_(qv::ClientMode::overrideURL()) {
        qv::ClientMode::setActiveForTests(active);
    }
    ~ClientModeGuard() {
        qv::ClientMode::setActiveForTests(std::nullopt);
        qv::ClientMode::setOverrideURL(override_);
    }
    ClientModeGuard(const ClientModeGuard&) = delete;
    ClientModeGuard& operator=(const ClientModeGuard&) = delete;

    // Forces another decision while the guard holds.
    void set(std::optional<bool> active) { qv::ClientMode::setActiveForTests(active); }

private:
    std::optional<std::string> override_;
};

}  // namespace qvtest
