// The Bonjour list: TXT records, labels, enumerated types, found/removed/resolved services, the
// client mirror, the JSON form and the note when no avahi-daemon answers.
#include "Quorvantis/network/BonjourBrowser.h"
#include "platform/RunLoopMainQueue.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

std::vector<std::uint8_t> txtRecord(std::initializer_list<std::string> entries, bool zeroFirst = false) {
    std::vector<std::uint8_t> bytes;
    if (zeroFirst) bytes.push_back(0);
    for (const auto& entry : entries) {
        bytes.push_back(static_cast<std::uint8_t>(entry.size()));
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

TEST(BonjourBrowserTest, TXTRecordsAndLabels) {
    using Map = std::map<std::string, std::string>;
    EXPECT_EQ(BonjourBrowser::parseTXT(txtRecord({"vers=12", "x=yz", "abc"})), (Map{{"vers", "12"}, {"x", "yz"}}));
    EXPECT_EQ(BonjourBrowser::parseTXT(txtRecord({"vers=12"}, true)), Map{});
    EXPECT_EQ(BonjourBrowser::parseTXT(txtRecord({"=x", "k=", "k==v", "a=1", "a=2"})), (Map{{"k", "=v"}, {"a", "2"}}));
    auto cut = txtRecord({"vers=12"});
    cut.pop_back();  // the entry runs past the end
    EXPECT_EQ(BonjourBrowser::parseTXT(cut), Map{});
    EXPECT_EQ(BonjourBrowser::parseTXT(std::vector<std::uint8_t>{3, 'k', '=', 0xFF}).at("k"), "\xEF\xBF\xBD");

    EXPECT_EQ(BonjourBrowser::label("_http._tcp."), "Web-Oberfläche");
    EXPECT_EQ(BonjourBrowser::label("_quorvantis-pdu._tcp."), "Quorvantis USB-Brücke");
    EXPECT_EQ(BonjourBrowser::label("_airplay._tcp."), "airplay");
}

TEST(BonjourBrowserTest, EnumeratedTypesAreBoundedAndSorted) {
    BonjourBrowser browser;
    browser.didFindType("_http", "_tcp.local.");
    EXPECT_TRUE(browser.discoveredTypes().empty());  // a fixed type
    browser.didFindType("_airplay", "_tcp.local.");
    browser.didFindType("_airplay", "_tcp.local.");
    browser.didFindType("_artnet", "_udp.local.");
    EXPECT_EQ(browser.discoveredTypes(), (std::vector<std::string>{"_airplay._tcp.", "_artnet._udp."}));
    for (int i = 0; i < 100; ++i) browser.didFindType("_t" + std::to_string(i), "_tcp.local.");
    EXPECT_EQ(browser.discoveredTypes().size(), BonjourBrowser::maxDiscoveredTypes);
}

TEST(BonjourBrowserTest, ServicesFoundResolvedAndRemoved) {
    BonjourBrowser browser;
    int changes = 0;
    browser.observe([&] { ++changes; });
    browser.didFind("_osc._udp.", "B");
    browser.didFind("_http._tcp.", "Z");
    browser.didFind("_http._tcp.", "A");
    browser.didFind("_http._tcp.", "A");
    ASSERT_EQ(browser.services().size(), 3u);
    EXPECT_EQ(browser.services()[0].name, "A");
    EXPECT_EQ(browser.services()[1].name, "Z");
    EXPECT_EQ(browser.services()[2].name, "B");

    browser.didResolve("_http._tcp.", "A", "a.local", {"10.0.0.7"}, {{"model", "X"}}, 80);
    browser.didResolve("_http._tcp.", "Z", "z.local", {}, {}, 0);
    EXPECT_EQ(browser.services()[0].port, 80);
    EXPECT_EQ(browser.services()[0].ips, std::vector<std::string>{"10.0.0.7"});
    EXPECT_FALSE(browser.services()[1].port.has_value());

    browser.didRemove("_http._tcp.", "A");
    const int before = changes;
    browser.didResolve("_http._tcp.", "A", "a.local", {"10.0.0.7"}, {}, 80);  // already gone
    EXPECT_EQ(browser.services().size(), 2u);
    EXPECT_EQ(changes, before);

    const auto copy = browser.services();
    const auto types = browser.discoveredTypes();
    browser.applyRemote(copy, types);
    EXPECT_EQ(changes, before);  // equal lists publish nothing

    for (int i = 0; i < 3000; ++i) browser.didFind("_x._tcp.", "S" + std::to_string(i));
    EXPECT_EQ(browser.services().size(), BonjourBrowser::maxServices);
}

TEST(BonjourBrowserTest, JSONFormKeepsOptionalKeysOut) {
    BonjourBrowser::Service service{"_ndi._tcp.", "Kamera", std::nullopt, {"10.0.0.3"}, {{"a", "b"}}, std::nullopt};
    const auto json = BonjourBrowser::toJSON(service);
    EXPECT_FALSE(json.contains("host"));
    EXPECT_FALSE(json.contains("port"));
    EXPECT_EQ(BonjourBrowser::serviceFromJSON(json), service);
    service.host = "k.local";
    service.port = 5960;
    EXPECT_EQ(BonjourBrowser::serviceFromJSON(BonjourBrowser::toJSON(service)), service);
    EXPECT_FALSE(BonjourBrowser::serviceFromJSON(nlohmann::json{{"type", "_x._tcp."}}).has_value());
}

TEST(BonjourBrowserTest, WithoutDaemonTheListIsEmptyWithANote) {
    // The daemon is reached over the system bus: a bus that is not there stands for no daemon.
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string kept = previous ? previous : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/qv-test-bus", 1);
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop(loop);
    BonjourBrowser browser;
    browser.start();
    EXPECT_TRUE(browser.services().empty());
    EXPECT_NE(browser.note().find("avahi-daemon"), std::string::npos) << browser.note();
    browser.stop();
    EXPECT_TRUE(browser.note().empty());
    if (previous)
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", kept.c_str(), 1);
    else
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
}  // namespace qv
