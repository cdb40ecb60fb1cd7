// The web app's addresses as the headless server's start message names them.
#include "Quorvantis/shell/WebAppAddresses.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qv {
namespace {

TEST(WebAppAddresses, OneLinePerAddressTheListenerAnswersOn) {
    struct Case {
        const char* name;
        std::vector<std::string> listening;
        std::vector<std::string> machine;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> machine{"127.0.0.1", "10.0.0.5", "fd00::5"};
    const std::vector<Case> cases = {
        {"loopback alone", {"127.0.0.1"}, machine, {"Web-App: http://127.0.0.1:8470/"}},
        {"loopback and Tailscale",
         {"127.0.0.1", "100.64.1.2"},
         machine,
         {"Web-App: http://127.0.0.1:8470/", "Web-App: http://100.64.1.2:8470/"}},
        {"every address lists the machine's",
         {""},
         machine,
         {"Web-App: http://127.0.0.1:8470/", "Web-App: http://10.0.0.5:8470/", "Web-App: http://[fd00::5]:8470/"}},
        {"an address named twice once", {"127.0.0.1", ""}, machine,
         {"Web-App: http://127.0.0.1:8470/", "Web-App: http://10.0.0.5:8470/", "Web-App: http://[fd00::5]:8470/"}},
        {"every address on a machine without any", {""}, {}, {}},
        {"no listener", {}, machine, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(WebAppAddresses::lines(8470, c.listening, c.machine), c.lines) << c.name;
}

TEST(WebAppAddresses, TheMachineListsItsLoopbackButNoLinkLocalAddress) {
    const auto own = WebAppAddresses::machineAddresses();
    EXPECT_NE(std::find(own.begin(), own.end(), "127.0.0.1"), own.end());
    for (const auto& address : own) EXPECT_NE(address.rfind("fe80:", 0), 0u) << address;
}

}  // namespace
}  // namespace qv
