// The infrastructure categories: raw values, the classification of a configured device from its
// MA-Net station, template and role, and what the list page of a category holds and says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvantis/infra/InfraCategory.h"
#include "Quorvantis/infra/InfraDeviceList.h"
#include "app/network/NetworkTestSupport.h"

namespace qv {
namespace {

using C = InfraCategory::Case;

NetDevice device(std::string name, std::string ip, NetDeviceRole role = NetDeviceRole::other,
                 std::string templateID = {}) {
    NetDevice d;
    d.name = std::move(name);
    d.ip = std::move(ip);
    d.role = role;
    d.templateID = std::move(templateID);
    d.nameFromDevice = false;
    return d;
}

MANetStation station(std::string ip, MANet::Version version, int deviceType, std::string name = {}) {
    MANetStation s;
    s.ip = std::move(ip);
    s.version = version;
    s.info.deviceType = deviceType;
    s.info.name = std::move(name);
    return s;
}

ArtNodeState artNode(std::string ip) {
    ArtNodeState node;
    node.ip = std::move(ip);
    return node;
}

TEST(InfraCategoryRaw, TitlesOrderAndExactReading) {
    std::vector<std::string> titles;
    for (const auto& c : InfraCategory::all()) titles.emplace_back(c.title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Switche", "Pulte", "Processing Units", "Nodes", "Sonstige"}));
    for (const auto& c : InfraCategory::all()) {
        EXPECT_EQ(InfraCategory::fromRawValue(c.rawValue()), c);
        EXPECT_EQ(c.id(), c.rawValue());
    }
    for (const char* text : {"switche", "Pulte ", "", "Processing Unit", "Other"})
        EXPECT_EQ(InfraCategory::fromRawValue(text), std::nullopt) << text;
}

class InfraCategoryTest : public test::NetworkFixture {
protected:
    std::unique_ptr<NetworkMonitor> net;
    void SetUp() override {
        NetworkFixture::SetUp();
        net = std::make_unique<NetworkMonitor>(key, test::freePorts());
    }
    void TearDown() override {
        net.reset();
        NetworkFixture::TearDown();
    }
    void configure(std::vector<NetDevice> devices) {
        auto config = net->config();
        config.devices = std::move(devices);
        net->setConfig(config);
    }
};

TEST_F(InfraCategoryTest, ClassificationDecidesInOrder) {
    net->setSightingsForTests(
        {station("10.0.0.20", MANet::Version::ma2, 2),                 // announces a processing unit
         station("10.0.0.30", MANet::Version::ma3, 1),                 // grandMA3 "Pult" ...
         station("10.0.0.30", MANet::Version::ma2, 6),                 // ... and grandMA2 "Node" at one address
         station("10.0.0.40", MANet::Version::ma3, 0, "grandMA3 onPC"),  // onPC by its name
         station("10.0.0.50", MANet::Version::ma3, 0, "Irgendwas")},    // no kind: decides nothing
        {artNode("10.0.0.60")});
    net->setPrimaryIPForTests({{"10.0.1.40", "10.0.0.40"}});
    struct Case {
        NetDevice device;
        std::optional<InfraCategory> expected;
    };
    const std::vector<Case> cases = {
        {device("USV mit Switch-Vorlage", "10.0.0.9", NetDeviceRole::ups, "luminex-gigacore"), std::nullopt},
        {device("USV als PU gemeldet", "10.0.0.20", NetDeviceRole::ups), std::nullopt},
        {device("PU gemeldet", "10.0.0.20"), C::pus},
        {device("PU nach Vorlage", "10.0.0.21", NetDeviceRole::other, "ma3-pu"), C::pus},
        {device("NPU nach Vorlage", "10.0.0.22", NetDeviceRole::other, "ma2-npu"), C::pus},
        {device("MA2 vor MA3", "10.0.0.30", NetDeviceRole::networkSwitch), C::nodes},
        {device("onPC über Hauptadresse", "10.0.1.40"), C::consoles},
        {device("ohne Art", "10.0.0.50", NetDeviceRole::console), C::consoles},
        {device("Station entscheidet vor Vorlage", "10.0.0.20", NetDeviceRole::other, "ma2-node"), C::pus},
        {device("Node-Vorlage", "10.0.0.70", NetDeviceRole::console, "ma3-node"), C::nodes},
        {device("Pult-Vorlage", "10.0.0.71", NetDeviceRole::node, "ma2-console"), C::consoles},
        {device("onPC-Vorlage", "10.0.0.72", NetDeviceRole::other, "ma3-onpc"), C::consoles},
        {device("Netzwerk-Vorlage", "10.0.0.73", NetDeviceRole::audio, "luminex-gigacore"), C::switches},
        {device("Vorlage unbekannt", "10.0.0.74", NetDeviceRole::networkSwitch, "gibt-es-nicht"), C::switches},
        {device("Vorlage anderer Gruppe", "10.0.0.75", NetDeviceRole::other, "ma3-pu"), C::pus},
        {device("Node-Rolle", "10.0.0.76", NetDeviceRole::node), C::nodes},
        {device("Audio mit Art-Net", "10.0.0.60", NetDeviceRole::audio), C::nodes},
        {device("Audio ohne Art-Net", "10.0.0.61", NetDeviceRole::audio), C::other},
        {device("Medien", "10.0.0.62", NetDeviceRole::media), C::other},
    };
    for (const auto& c : cases) EXPECT_EQ(InfraCategory::of(c.device, *net), c.expected) << c.device.name;
}

TEST_F(InfraCategoryTest, ListLeavesOutGroupedAddressesAndSortsByNameThenAddress) {
    const auto a = device("core", "10.0.0.10", NetDeviceRole::networkSwitch);
    const auto b = device("Core", "10.0.0.2", NetDeviceRole::networkSwitch);
    const auto host = device("core", "switch.local", NetDeviceRole::networkSwitch);
    const auto alias = device("Alias", "10.0.9.10", NetDeviceRole::networkSwitch);  // grouped under a
    const auto lone = device("Ältere", "10.0.9.11", NetDeviceRole::networkSwitch);   // primary not configured
    auto unmonitored = device("aus", "10.0.0.3", NetDeviceRole::networkSwitch);
    unmonitored.monitored = false;
    const auto console = device("Pult", "10.0.0.4", NetDeviceRole::console);
    configure({a, b, host, alias, lone, unmonitored, console});
    net->setPrimaryIPForTests({{"10.0.9.10", "10.0.0.10"}, {"10.0.9.11", "10.0.5.5"}});
    std::vector<std::string> order;
    for (const auto& d : InfraDeviceList::devices(C::switches, *net)) order.push_back(d.name + " " + d.ip);
    EXPECT_EQ(order, (std::vector<std::string>{"aus 10.0.0.3", "core switch.local", "Core 10.0.0.2",
                                               "core 10.0.0.10", "Ältere 10.0.9.11"}));
    ASSERT_EQ(InfraDeviceList::devices(C::consoles, *net).size(), 1u);
    EXPECT_TRUE(InfraDeviceList::devices(C::other, *net).empty());
}

TEST_F(InfraCategoryTest, SummaryCountsOnlineAndSNMP) {
    const auto a = device("A", "10.0.0.1", NetDeviceRole::networkSwitch);
    const auto b = device("B", "10.0.0.2", NetDeviceRole::networkSwitch);
    const auto c = device("C", "10.0.0.3", NetDeviceRole::networkSwitch);
    configure({a, b, c});
    DeviceState up;
    up.online = true;
    DeviceState upWithSNMP = up;
    upWithSNMP.snmp = SwitchStatus{};
    net->setStateForTests(a.id, up);
    net->setStateForTests(b.id, upWithSNMP);
    const auto list = InfraDeviceList::devices(C::switches, *net);
    EXPECT_EQ(InfraDeviceList::summary(C::switches, list, *net), "3 Switche · 2 erreichbar · 1 mit SNMP");
    EXPECT_EQ(InfraDeviceList::summary(C::pus, {}, *net), "0 Processing Units · 0 erreichbar · 0 mit SNMP");
}

TEST_F(InfraCategoryTest, PresentCategoriesAndEmptyTexts) {
    auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& c : InfraDeviceList::presentCategories(*net)) out.emplace_back(c.title());
        return out;
    };
    EXPECT_EQ(titles(), std::vector<std::string>{"Switche"});
    configure({device("PU", "10.0.0.1", NetDeviceRole::other, "ma3-pu"), device("Pult", "10.0.0.2", NetDeviceRole::console),
               device("USV", "10.0.0.3", NetDeviceRole::ups)});
    EXPECT_EQ(titles(), (std::vector<std::string>{"Switche", "Pulte", "Processing Units"}));

    EXPECT_EQ(InfraDeviceList::emptyTitle(C::switches), "Keine Switche");
    EXPECT_EQ(InfraDeviceList::emptyTitle(C::other), "Keine Sonstige");
    EXPECT_EQ(InfraDeviceList::emptyDescription(C::other), "Keine Geräte dieser Art eingetragen.");
    EXPECT_EQ(InfraDeviceList::emptyDescription(C::switches),
              "Switch per „+ Gerät“ eintragen und „SNMP abfragen“ aktivieren (Community meist „public“). Gelesen "
              "werden Ports, Auslastung, Fehler, Temperaturen, PoE und LLDP-Nachbarn.");
}

}  // namespace
}  // namespace qv
