#include "NetworkTestSupport.h"

#include "NetCore/net/UDPSocket.h"
#include "Quorvantis/base/StoredJSON.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class NetworkMonitorLifecycleTest : public NetworkFixture {};

// The receivers that could not be opened; sACN joins on the made-up adapters fail and are
// reported as well.
std::vector<std::string> bindErrors(const NetworkMonitor& monitor) {
    std::vector<std::string> result;
    for (const auto& e : monitor.errors())
        if (e.rfind("sACN: Beitritt", 0) != 0) result.push_back(e);
    return result;
}

TEST_F(NetworkMonitorLifecycleTest, StoredConfigurationIsLoadedAndWrittenBackWhole) {
    UserDefaults::standard().set(key, json{{"pingInterval", 5}, {"sacnUniverses", "1-4"}});
    NetworkMonitor monitor(key, freePorts());
    EXPECT_EQ(monitor.config().pingInterval, 1.0);
    EXPECT_EQ(monitor.config().sacnUniverses, "1-4");
    const auto stored = StoredJSON::read(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 24u);
    EXPECT_EQ((*stored)["liveDefaults"], true);
    EXPECT_FALSE(monitor.isRunning());
}

// A device name with bytes that are no UTF-8 (as an SNMP agent may report it) is stored repaired;
// the rest of the configuration is saved with it instead of the save failing.
TEST_F(NetworkMonitorLifecycleTest, ANameThatIsNoUTF8IsStoredRepaired) {
    NetworkMonitor monitor(key, freePorts());
    NetConfig config = monitor.config();
    NetDevice device;
    device.id = "00000000-0000-4000-8000-000000000001";
    device.name = "Pult \xff\xfe links";
    device.ip = "10.0.0.1";
    config.devices.push_back(device);
    config.sacnUniverses = "7";
    ASSERT_NO_THROW(monitor.setConfig(config));
    const auto stored = StoredJSON::read(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["sacnUniverses"], "7");
    ASSERT_EQ((*stored)["devices"].size(), 1u);
    EXPECT_EQ((*stored)["devices"][0]["name"], "Pult \uFFFD\uFFFD links");
}

TEST_F(NetworkMonitorLifecycleTest, UndecodableConfigurationStaysStored) {
    const json bad{{"pingInterval", "schnell"}, {"autoStart", true}};
    UserDefaults::standard().set(key, bad);
    NetworkMonitor monitor(key, freePorts());
    EXPECT_EQ(monitor.config(), NetConfig());
    EXPECT_EQ(UserDefaults::standard().get(key), bad);
    EXPECT_FALSE(monitor.isRunning());
}

TEST_F(NetworkMonitorLifecycleTest, AutoStartOnlyOutsideClientAndToolMode) {
    const struct {
        bool client, tool, running;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases) {
        UserDefaults::standard().set(key, json{{"autoStart", true}, {"liveDefaults", true}});
        clientMode->set(c.client);
        ToolMode::setActive(c.tool);
        NetworkMonitor monitor(key, freePorts());
        EXPECT_EQ(monitor.isRunning(), c.running) << c.client << c.tool;
        if (monitor.isRunning()) monitor.stop();
    }
}

TEST_F(NetworkMonitorLifecycleTest, StartStopAndTheirEvents) {
    UserDefaults::standard().set("network.importNote", "Quelle X");
    NetworkMonitor monitor(key, freePorts());
    monitor.start();
    ASSERT_TRUE(monitor.isRunning());
    EXPECT_TRUE(bindErrors(monitor).empty()) << bindErrors(monitor).front();
    monitor.start();  // running: nothing at all
    monitor.stop();
    monitor.stop();  // no guard: logs again
    monitor.start();
    monitor.stop();
    EXPECT_EQ(texts(monitor), (std::vector<std::string>{
                                  "Überwachung gestartet auf Ethernet eth0 10.0.0.0/24",
                                  "Einstellungen übernommen: Quelle X",
                                  "Überwachung gestoppt",
                                  "Überwachung gestoppt",
                                  "Überwachung gestartet auf Ethernet eth0 10.0.0.0/24",
                                  "Überwachung gestoppt",
                              }));
    EXPECT_FALSE(UserDefaults::standard().get("network.importNote"));
}

TEST_F(NetworkMonitorLifecycleTest, WithoutWiredAdapterTheStartWarns) {
    hostAdapters = {adapter("wlan0", 9003, "192.168.1.5", "WLAN")};
    NetworkMonitor monitor(key, freePorts());
    monitor.start();
    ASSERT_EQ(monitor.events().size(), 2u);
    EXPECT_EQ(monitor.events()[1].text, "Überwachung gestartet auf ");
    EXPECT_EQ(monitor.events()[0].level, NetEvent::Level::warning);
    EXPECT_EQ(monitor.events()[0].text.rfind("Kein Kabel-Adapter mit IP-Adresse – WLAN wird nie automatisch", 0), 0u);
    monitor.stop();
}

TEST_F(NetworkMonitorLifecycleTest, HeldPortsBecomeOneErrorEachAndTheRestOpens) {
    auto ports = freePorts();
    // Another program's sockets, bound without any reuse option.
    auto hold = [](std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    };
    const int artHolder = hold(ports.artnet), maHolder = hold(ports.ma2b);
    NetworkMonitor monitor(key, ports);
    monitor.start();
    EXPECT_TRUE(monitor.isRunning());
    const auto errors = bindErrors(monitor);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("Art-Net: ", 0), 0u);
    EXPECT_EQ(errors[1].rfind("MA-Net2 (Port " + std::to_string(ports.ma2b) + "): ", 0), 0u);
    monitor.stop();
    ::close(artHolder);
    ::close(maHolder);
}

TEST_F(NetworkMonitorLifecycleTest, ClientModeOnlySendsActions) {
    clientMode->set(true);
    NetworkMonitor monitor(key, freePorts());
    monitor.start();
    monitor.stop();
    monitor.clearLightingData();
    monitor.clearNetworkData();
    monitor.clearEvents();
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_TRUE(monitor.events().empty());
    EXPECT_EQ(actions.names, (std::vector<std::string>{"net.start", "net.stop", "net.clearLighting",
                                                       "net.clearNetwork", "net.clearEvents"}));
}

TEST_F(NetworkMonitorLifecycleTest, SettingTheConfigurationSavesAndAnnounces) {
    NetworkMonitor monitor(key, freePorts());
    int announced = 0;
    monitor.observe([&] { ++announced; });
    NetConfig config;
    config.sacnUniverses = "7";
    monitor.setConfig(config);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ((*StoredJSON::read(key))["sacnUniverses"], "7");
}

// The periodic tasks run on the main queue and end with stop; a zero interval neither spins
// nor stalls the ArtPoll and ping tasks.
TEST_F(NetworkMonitorLifecycleTest, TasksRunUntilStopEvenWithUnusableIntervals) {
    NetworkMonitor monitor(key, freePorts());
    NetConfig config;
    config.artPollInterval = 0;
    config.pingInterval = -1;
    config.snmpInterval = std::nan("");
    monitor.setConfig(config);
    monitor.start();
    hostAdapters.push_back(adapter("eth1", 9004, "10.1.0.5"));
    loop.advance(31s);  // the adapter check of the 30 s task sees eth1 and restarts
    EXPECT_EQ(texts(monitor).at(1), "Adapter verfügbar: Ethernet eth1 10.1.0.5 (10.1.0.0/24)");
    EXPECT_EQ(texts(monitor).back(), "Überwachung gestartet auf Ethernet eth0 10.0.0.0/24, Ethernet eth1 10.1.0.0/24");
    monitor.stop();
    loop.advance(60s);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

}  // namespace
}  // namespace qv::test
