// The list page of one infrastructure category offscreen: its summary and cards in order, and the
// empty page with its hint.
#include "Quorvantis/ui/network/InfraDevicesView.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvantis/ui/network/SwitchCard.h"
#include "ui/network/NetworkViewTestSupport.h"

namespace qv {
namespace {

using C = InfraCategory::Case;

class InfraDevicesViewTest : public test::NetworkViewFixture {};

TEST_F(InfraDevicesViewTest, SummaryAndCardsInOrder) {
    NetworkMonitor net(key, test::freePorts());
    auto config = net.config();
    std::vector<NetDevice> devices;
    for (const auto& [name, ip] : std::vector<std::pair<std::string, std::string>>{
             {"core", "10.0.0.10"}, {"Core", "10.0.0.2"}, {"Bühne", "10.0.0.3"}}) {
        NetDevice d;
        d.name = name;
        d.ip = ip;
        d.role = NetDeviceRole::networkSwitch;
        d.nameFromDevice = false;
        devices.push_back(d);
    }
    config.devices = devices;
    net.setConfig(config);
    DeviceState up;
    up.online = true;
    net.setStateForTests(devices[0].id, up);
    up.snmp = SwitchStatus{};
    net.setStateForTests(devices[2].id, up);

    InfraDevicesView view(net, C::switches);
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("3 Switche · 2 erreichbar · 1 mit SNMP"));
    std::vector<std::string> order;
    for (auto* card : view.cards()) order.push_back(card->nameLabel()->text().toStdString() + " " +
                                                    card->addressLabel()->text().toStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"Bühne 10.0.0.3", "Core 10.0.0.2", "core 10.0.0.10"}));
    EXPECT_FALSE(view.emptyPage()->isVisibleTo(&view));

    // A device removed goes from the list at the next refresh.
    net.deleteDevice(devices[1].id);
    view.refresh();
    EXPECT_EQ(view.cards().size(), 2u);
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("2 Switche · 2 erreichbar · 1 mit SNMP"));
}

TEST_F(InfraDevicesViewTest, EmptyPagesWithTheirHints) {
    NetworkMonitor net(key, test::freePorts());
    InfraDevicesView switches(net, C::switches);
    EXPECT_TRUE(switches.cards().empty());
    EXPECT_TRUE(switches.emptyPage()->isVisibleTo(&switches));
    EXPECT_EQ(switches.emptyTitleLabel()->text(), QStringLiteral("Keine Switche"));
    EXPECT_TRUE(switches.emptyDescriptionLabel()->text().startsWith(QStringLiteral("Switch per „+ Gerät“ eintragen")));
    InfraDevicesView other(net, C::other);
    EXPECT_EQ(other.emptyTitleLabel()->text(), QStringLiteral("Keine Sonstige"));
    EXPECT_EQ(other.emptyDescriptionLabel()->text(), QStringLiteral("Keine Geräte dieser Art eingetragen."));
}

}  // namespace
}  // namespace qv
