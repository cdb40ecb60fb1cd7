// The adapter button of the network header: count, symbol and tooltip lines from the monitor's
// applied configuration.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/network/InterfaceMenuRules.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "app/network/NetworkTestSupport.h"

namespace qv {
namespace {

class AdapterMenuRules : public test::NetworkFixture {
protected:
    NetInterface port(const std::string& name, const std::string& address, const std::string& mask,
                      std::optional<int> vlan = std::nullopt) {
        return NetInterface(name, 9100, address, mask, "", false, "Ethernet " + name, "Ethernet", vlan);
    }
    interfacemenu::Button shown(NetworkMonitor& monitor, NetConfig config) {
        monitor.setConfig(std::move(config));
        monitor.checkInterfaceChanges();
        return interfacemenu::button(monitor);
    }
};

TEST_F(AdapterMenuRules, ButtonFollowsTheAdaptersInUse) {
    auto foh = port("eth0", "2.0.0.10", "255.0.0.0");
    foh.extraAddresses = {"2.0.0.11"};
    struct Case {
        const char* what;
        std::vector<NetInterface> host;
        std::vector<std::string> chosen;
        std::map<std::string, std::string> roles;
        std::map<std::string, std::string> labels;
        std::string title, symbol, tooltip;
    };
    const std::vector<Case> cases = {
        {"no adapter in use", {}, {}, {}, {}, "0 Adapter", "cable.connector", ""},
        {"label, role and extra address", {foh}, {}, {{"eth0", "Licht (Art-Net, sACN, MA-Net, RDM)"}},
         {{"eth0", "FOH"}}, "1 Adapter", "cable.connector", "FOH [Licht]: 2.0.0.10, 2.0.0.11 (2.0.0.0/8)"},
        {"unknown role title reads Alles, empty label the display name",
         {port("eth1", "10.0.0.1", "255.255.255.0")}, {}, {{"eth1", "Beleuchtung"}}, {{"eth1", ""}}, "1 Adapter",
         "cable.connector", "Ethernet eth1 [Alles]: 10.0.0.1 (10.0.0.0/24)"},
        {"shared subnet warns", {port("eth1", "10.0.0.1", "255.255.255.0"), port("eth2", "10.0.0.2", "255.255.255.0")},
         {}, {{"eth2", "Audio / Video (Dante, AES67, NDI)"}}, {}, "2 Adapter", "exclamationmark.triangle.fill",
         "Ethernet eth1 [Alles]: 10.0.0.1 (10.0.0.0/24)\nEthernet eth2 [Audio/Video]: 10.0.0.2 (10.0.0.0/24)"},
        {"different VLAN tags do not warn",
         {port("eth1", "10.0.0.1", "255.255.255.0", 10), port("eth1.20", "10.0.0.2", "255.255.255.0", 20)}, {}, {},
         {}, "2 Adapter", "cable.connector",
         "Ethernet eth1 [Alles]: 10.0.0.1 (10.0.0.0/24)\nEthernet eth1.20 [Alles]: 10.0.0.2 (10.0.0.0/24)"},
        {"two records of one adapter count once",
         {port("eth1", "10.0.0.1", "255.255.255.0"), port("eth1", "2.0.0.1", "255.0.0.0")}, {"eth1"},
         {{"eth1", "Strom (Messgeräte, USV)"}}, {}, "1 Adapter", "cable.connector",
         "Ethernet eth1 [Strom]: 10.0.0.1 (10.0.0.0/24)\nEthernet eth1 [Strom]: 2.0.0.1 (2.0.0.0/8)"},
        {"chosen adapter that is gone", {port("eth1", "10.0.0.1", "255.255.255.0")}, {"eth9"},
         {{"eth1", "Switche / Management"}}, {}, "0 Adapter", "cable.connector", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        hostAdapters = test.host;
        NetworkMonitor monitor(key, test::freePorts());
        NetConfig config;
        config.interfaces = test.chosen;
        config.interfaceRoles = test.roles;
        config.interfaceLabels = test.labels;
        const auto button = shown(monitor, config);
        EXPECT_EQ(button.title, test.title);
        EXPECT_EQ(button.symbol, test.symbol);
        EXPECT_EQ(button.warning, test.symbol != "cable.connector");
        EXPECT_EQ(button.tooltip, test.tooltip);
    }
}

}  // namespace
}  // namespace qv
