// Tailscale detection: the address range, the tool's status and serve texts (from a stand-in tool
// script), a hanging tool, and the texts of a failed serve switch.
#include "Quorvantis/web/TailscaleInfo.h"
#include "Quorvantis/web/WebServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(TailscaleInfo, OnlyTheSharedRange100_64Slash10IsTailscales) {
    struct Case {
        std::vector<std::string> addresses;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {{"192.168.1.2", "100.64.0.1"}, "100.64.0.1"},
        {{"100.63.255.255", "100.128.0.1"}, std::nullopt},
        {{"100.127.255.254"}, "100.127.255.254"},
        {{"100.100.1"}, std::nullopt},
        {{"100.80.1.2", "100.81.1.2"}, "100.80.1.2"},
    };
    for (const auto& c : cases) EXPECT_EQ(TailscaleInfo::tailscaleAddress(c.addresses), c.found);
}

TEST(TailscaleInfo, StatusText) {
    const std::string status = R"({"BackendState": "Running", "CertDomains": ["pi.tail1.ts.net"],
        "Self": {"DNSName": "pi.tail1.ts.net.", "Online": true, "TailscaleIPs": ["fd7a::1", "100.101.1.2"]},
        "Peer": {"a": {"HostName": "zeta", "Online": true}, "b": {"HostName": "alpha", "Online": true},
                 "c": {"HostName": "aus", "Online": false}, "d": {"Online": true}}})";
    TailscaleInfo info;
    TailscaleInfo::applyStatus(info, status);
    EXPECT_EQ(info.dnsName, "pi.tail1.ts.net");
    EXPECT_EQ(info.online, true);
    EXPECT_EQ(info.peersOnline, (std::vector<std::string>{"alpha", "zeta"}));
    EXPECT_EQ(info.certDomains, (std::vector<std::string>{"pi.tail1.ts.net"}));
    EXPECT_EQ(info.ip, "100.101.1.2");

    TailscaleInfo stopped;
    stopped.ip = "100.64.0.9";  // found on the interfaces: kept
    auto text = nlohmann::json::parse(status);
    text["BackendState"] = "Stopped";
    TailscaleInfo::applyStatus(stopped, text.dump());
    EXPECT_EQ(stopped.online, false);
    EXPECT_EQ(stopped.ip, "100.64.0.9");

    for (const std::string& unreadable : {std::string("warning: x\n") + status, std::string(R"({"Self": {"DNSName": "", "Online": true}})"),
                                         std::string("[]")}) {
        TailscaleInfo none;
        TailscaleInfo::applyStatus(none, unreadable);
        EXPECT_EQ(none.dnsName, std::nullopt);
        EXPECT_EQ(none.online, std::nullopt);
        EXPECT_TRUE(none.peersOnline.empty());
    }
}

TEST(TailscaleInfo, ServeStatusMentionsThePort) {
    EXPECT_TRUE(TailscaleInfo::servesPort(R"({"Proxy": "http://127.0.0.1:8470"})", 8470));
    EXPECT_TRUE(TailscaleInfo::servesPort("localhost:8470", 8470));
    EXPECT_FALSE(TailscaleInfo::servesPort("http://127.0.0.1:9000", 8470));
    EXPECT_FALSE(TailscaleInfo::servesPort(std::nullopt, 8470));
}

// A stand-in for the tool: a script that prints what the test wants.
class TailscaleTool : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qv-tailscale-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string script(const std::string& body) {
        const auto path = folder / "tailscale";
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    fs::path folder;
};

TEST_F(TailscaleTool, NoToolAtAnyPlaceMeansNoTailscale) {
    const auto info = TailscaleInfo::detect(8470, {(folder / "fehlt").string(), "/nicht/da/tailscale"});
    EXPECT_EQ(info.cliPath, std::nullopt);
    EXPECT_EQ(info.dnsName, std::nullopt);
    EXPECT_EQ(info.online, std::nullopt);
    EXPECT_FALSE(info.serveHTTPS);
    EXPECT_EQ(TailscaleInfo::run((folder / "fehlt").string(), {"status"}), std::nullopt);
}

TEST_F(TailscaleTool, DetectionReadsStatusAndServeState) {
    const auto tool = script(R"(if [ "$1" = status ]; then
  echo '{"BackendState":"Running","Self":{"DNSName":"pi.t.ts.net.","Online":true}}'
else
  echo '{"TCP":{"443":{}},"Web":{"pi.t.ts.net:443":{"Handlers":{"/":{"Proxy":"http://127.0.0.1:18470"}}}}}'
fi
)");
    const auto info = TailscaleInfo::detect(18470, {(folder / "fehlt").string(), tool});
    EXPECT_EQ(info.cliPath, tool);
    EXPECT_EQ(info.dnsName, "pi.t.ts.net");
    EXPECT_EQ(info.online, true);
    EXPECT_TRUE(info.serveHTTPS);
    EXPECT_FALSE(TailscaleInfo::detect(18471, {tool}).serveHTTPS);
}

TEST_F(TailscaleTool, ErrorStreamIsPartOfTheTextAndAHangingToolIsEnded) {
    EXPECT_EQ(TailscaleInfo::run(script("echo raus; echo fehler >&2\n"), {}), "raus\nfehler\n");
    EXPECT_EQ(TailscaleInfo::run(script("echo halb; exec sleep 30\n"), {}, 1), "halb\n\n(abgebrochen nach 1 s)");
}

TEST(TailscaleServeError, FirstMatchingRowWithThePlatformsHint) {
    using P = WebServer::HintPlatform;
    EXPECT_EQ(WebServer::serveError("  ACCESS DENIED\n", P::desktop), "tailscale serve: keine Berechtigung");
    EXPECT_EQ(WebServer::serveError("Access denied", P::server),
              "tailscale serve: keine Berechtigung – auf dem Server: sudo tailscale set --operator=quorvantis");
    EXPECT_EQ(WebServer::serveError("logged out; permission", P::server),
              "Tailscale ist nicht angemeldet – auf dem Server: sudo quorvantis --tailscale (oder Web-App → Netzwerk verwalten)");
    EXPECT_EQ(WebServer::serveError("failed to connect to local tailscaled", P::desktop),
              "Tailscale-Dienst läuft nicht – Tailscale-App starten");
    EXPECT_EQ(WebServer::serveError("dial unix /var/run/x.sock", P::server),
              "Tailscale-Dienst läuft nicht – auf dem Server: sudo systemctl start tailscaled");
    const std::string longText(500, 'x');
    EXPECT_EQ(WebServer::serveError(longText), "tailscale serve: " + std::string(300, 'x'));
    EXPECT_EQ(WebServer::serveError(""), "tailscale serve: ");
}

TEST(TailscaleMirror, InstalledStandsForThePathAndOptionalFieldsAreLeftOut) {
    TailscaleInfo info;
    info.cliPath = "/usr/bin/tailscale";
    info.peersOnline = {"a"};
    const auto mirrored = info.mirrorJSON();
    EXPECT_EQ(mirrored, nlohmann::json::parse(R"({"installed":true,"serveHTTPS":false,"peersOnline":["a"],"certDomains":[]})"));
    const auto back = TailscaleInfo::fromMirrorJSON(mirrored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cliPath, "(Server)");
    EXPECT_EQ(back->peersOnline, info.peersOnline);
    info.cliPath.reset();
    EXPECT_EQ(TailscaleInfo::fromMirrorJSON(info.mirrorJSON())->cliPath, std::nullopt);
    EXPECT_EQ(TailscaleInfo::fromMirrorJSON(nlohmann::json::parse(R"({"installed":true})")), std::nullopt);
}

}  // namespace
}  // namespace qv
