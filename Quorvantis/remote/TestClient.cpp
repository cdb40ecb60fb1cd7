#include "Quorvantis/remote/TestClient.h"

#include <atomic>

#include "platform/XdgPaths.h"

namespace qv {

namespace {

// -1: decided by the executable's name; 0 or 1: set by a test.
std::atomic<int>& testClientForced() {
    static std::atomic<int> forced{-1};
    return forced;
}

}  // namespace

bool TestClient::isTestClientName(std::string_view executableName) { return executableName.ends_with(".testclient"); }

bool TestClient::active() {
    if (const int forced = testClientForced().load(); forced >= 0) return forced == 1;
    static const bool answer = isTestClientName(executableName());
    return answer;
}

void TestClient::setActiveForTests(std::optional<bool> active) { testClientForced().store(active ? (*active ? 1 : 0) : -1); }

}  // namespace qv
