// The web server in the client/server protocol and its Tailscale switch: the actions a client may
// run on the server, what a client sends instead of acting itself, and the texts of a serve switch
// (with a stand-in Tailscale tool).
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/web/WebPin.h"
#include "Quorvantis/web/WebRemote.h"
#include "Quorvantis/web/WebServer.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <optional>

namespace qv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct SentWebActions : RemoteActionSender {
    void send(const std::string& name, const nlohmann::json& payload) override { sent.emplace_back(name, payload); }
    std::vector<std::pair<std::string, nlohmann::json>> sent;
};

class WebRemoteHere : public ::testing::Test {
protected:
    static RunLoopMainQueue& processLoop() {
        static auto* kept = new RunLoopMainQueue;  // late results of background work still land here
        return *kept;
    }
    void SetUp() override {
        WebServer::setLoopbackOnly(true);
        folder = fs::temp_directory_path() / ("qv-webremote-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        web.setTailscaleCandidates({(folder / "tailscale").string()});
        WebConfig start;
        start.enabled = true;
        start.port = 0;
        web.setConfig(start);
    }
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced by the tests that need it
    void TearDown() override {
        clientMode.reset();
        RemoteActionSender::install(nullptr);
        fs::remove_all(folder);
    }
    // A stand-in tool: `status` prints the status JSON, `serve status` the serve text, a switch
    // prints `switchText`.
    void tool(const std::string& status, const std::string& serveStatus, const std::string& switchText) {
        const auto path = folder / "tailscale";
        std::ofstream(path) << "#!/bin/sh\nif [ \"$1\" = status ]; then echo '" << status
                            << "'; elif [ \"$2\" = status ]; then echo '" << serveStatus << "'; else echo '"
                            << switchText << "'; fi\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    void detected() {
        const auto expected = TailscaleInfo::detect(web.config().boundPort(), {(folder / "tailscale").string()});
        ASSERT_TRUE(expected.cliPath);
        web.refreshTailscale();
        ASSERT_TRUE(loop.runUntil([this, &expected] { return web.tailscale() == expected; }, 30s));
    }
    void switched(bool on) {
        bool done = false;
        web.runTailscaleServe(on, [&done] { done = true; });
        ASSERT_TRUE(loop.runUntil([&done] { return done; }, 60s));
        EXPECT_FALSE(web.busy());
    }

    RunLoopMainQueue& loop = processLoop();
    ScopedMainQueue useLoop{loop};
    WebServer& web = WebServer::shared();
    fs::path folder;
};

TEST_F(WebRemoteHere, ServerActionsLogOutClearThePinAndCheckTheirPayload) {
    WebRemote::registerRemote();
    EXPECT_TRUE(RemoteRegistry::mirrors().contains("webconfig"));
    WebConfig c = web.config();
    c.pin = "1234";
    web.setConfig(c);
    ASSERT_TRUE(loop.runUntil([this] { return WebPin::isStoredForm(web.config().pin); }, 30s));
    const auto attempt = web.registers().beginLogin("10.0.0.5");
    ASSERT_TRUE(web.registers().finishLogin(*attempt, true));

    std::vector<std::string> failures;
    int oks = 0;
    const auto reply = [&](std::optional<std::string> result, std::exception_ptr failure) {
        if (result && nlohmann::json::parse(*result)["ok"] == true) ++oks;
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            failures.push_back(e.what());
        }
    };
    RemoteActions::handle("web.logoutAll", "{}", reply);
    EXPECT_EQ(web.registers().sessionCount(), 0u);
    RemoteActions::handle("web.pin.clear", "{}", reply);
    EXPECT_EQ(web.config().pin, "");
    RemoteActions::handle("tailscale.serve", R"({"on":"ja"})", reply);
    EXPECT_EQ(oks, 2);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Die Aktion „tailscale.serve“ braucht {\"on\": true/false}.");
}

TEST_F(WebRemoteHere, AClientSendsTailscaleRequestsToItsServer) {
    SentWebActions actions;
    RemoteActionSender::install(&actions);
    clientMode.emplace(true);
    web.refreshTailscale();
    web.runTailscaleServe(true);
    ASSERT_EQ(actions.sent.size(), 2u);
    EXPECT_EQ(actions.sent[0].first, "web.tailscale.refresh");
    EXPECT_EQ(actions.sent[0].second, nlohmann::json::object());
    EXPECT_EQ(actions.sent[1].first, "tailscale.serve");
    EXPECT_EQ(actions.sent[1].second, (nlohmann::json{{"on", true}}));
    const auto runningBefore = web.running();
    web.restart();  // a client never listens
    EXPECT_EQ(web.running(), runningBefore);
}

TEST_F(WebRemoteHere, SwitchingServeOnWithoutCertificatesRunsNothingAndSaysWhy) {
    tool(R"({"BackendState":"Running","Self":{"DNSName":"pi.t.ts.net.","Online":true}})", "{}", "");
    detected();
    switched(true);
    EXPECT_EQ(web.errors().back(), WebServer::certificateHint);
}

TEST_F(WebRemoteHere, AFailedSwitchGetsOneTextAndSwitchingOffNone) {
    tool(R"({"BackendState":"Running","CertDomains":["pi.t.ts.net"],"Self":{"DNSName":"pi.t.ts.net","Online":true}})", "{}",
         "serve: Access denied: serve config denied");
    detected();
    switched(true);
    ASSERT_FALSE(web.errors().empty());
    EXPECT_EQ(web.errors().back(),
              "tailscale serve: keine Berechtigung – auf dem Server: sudo tailscale set --operator=quorvantis");
    const auto count = web.errors().size();
    switched(false);
    EXPECT_EQ(web.errors().size(), count - 1);  // the old text is taken out, none added
}

}  // namespace
}  // namespace qv
