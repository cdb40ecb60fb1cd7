// The registration of every feature's mirrors, settings and actions at start: once per process,
// mirrors in every mode and settings and actions only on a server, the power side's parts with
// their intervals, and the "site.detail" action.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <set>
#include <optional>

#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteSetup.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

namespace qvtest {
namespace {

void clearRemoteTables() {
    qv::RemoteRegistry::mirrors().clear();
    qv::RemoteActions::handlers().clear();
    qv::RemoteConfig::appliers().clear();
    qv::RemoteConfig::preparers().clear();
}

class RemoteSetupTest : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    std::unique_ptr<qv::DeviceStore> store;
    std::unique_ptr<qv::NetworkMonitor> network;

    void SetUp() override { registerAfresh(false); }
    void TearDown() override {
        clearRemoteTables();
        qv::RemoteSetup::forgetForTests();
        clientMode.reset();
    }

    void registerAfresh(bool client) {
        clientMode.emplace(client);
        clearRemoteTables();
        qv::RemoteSetup::forgetForTests();
        store = std::make_unique<qv::DeviceStore>();
        network = std::make_unique<qv::NetworkMonitor>("network.test", qv::NetworkMonitor::Ports{});
        qv::RemoteSetup::registerAll(*store, *network);
    }

    static std::set<std::string> actionNames() {
        std::set<std::string> names;
        for (const auto& [name, handler] : qv::RemoteActions::handlers()) names.insert(name);
        return names;
    }

    // The answer of an action, or its error text after "Fehler: ".
    static std::string act(const std::string& name, const std::string& payload) {
        std::string result = "(keine Antwort)";
        qv::RemoteActions::handle(name, payload, [&](std::optional<std::string> bytes, std::exception_ptr error) {
            if (bytes) result = *bytes;
            if (!error) return;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                result = std::string("Fehler: ") + e.what();
            }
        });
        return result;
    }
};

TEST_F(RemoteSetupTest, PowerPartsAreRegisteredWithTheirIntervals) {
    const std::map<std::string, double> expected = {
        {"meterconfig", 5}, {"meters", 1},  {"meteralarms", 2}, {"sites", 5},    {"connectors", 5},
        {"patch", 5},       {"dmx", 1},     {"recording", 5},   {"show", 2},     {"notices", 2},
        {"profiles", 5},    {"push", 5},    {"patchLearning", 10}, {"system", 5}, {"limits", 10},
        {"webconfig", 5},   {"netconfig", 5},
        // The console line log, and the features not built yet, which answer an empty record.
        {"ma", 2}, {"malines", 2}, {"mastats", 5}, {"maleaderboard", 15}, {"discovery", 2}, {"snmpagent", 10},
        {"update", 10}, {"live", 5}, {"blackbox", 10}, {"blackbox.settings", 10}};
    const auto& mirrors = qv::RemoteRegistry::mirrors();
    for (const auto& [name, interval] : expected) {
        const auto it = mirrors.find(name);
        ASSERT_NE(it, mirrors.end()) << name;
        EXPECT_EQ(it->second->remoteName(), name);
        EXPECT_EQ(it->second->remoteInterval(), interval) << name;
        // Every part answers a JSON record of its own, also where its feature is not built yet.
        const auto body = nlohmann::json::parse(it->second->remoteSnapshot(), nullptr, false);
        EXPECT_FALSE(body.is_discarded()) << name;
        EXPECT_NO_THROW(it->second->applyRemote(it->second->remoteSnapshot())) << name;
    }
}

TEST_F(RemoteSetupTest, ASecondCallChangesNothing) {
    std::map<std::string, qv::RemoteMirror*> mirrors;
    for (const auto& [name, mirror] : qv::RemoteRegistry::mirrors()) mirrors[name] = mirror.get();
    const auto actions = actionNames();
    const auto appliers = qv::RemoteConfig::appliers().size();
    ASSERT_TRUE(actions.count("energie.reihen"));
    ASSERT_GT(appliers, 0u);

    qv::RemoteSetup::registerAll(*store, *network);
    std::map<std::string, qv::RemoteMirror*> again;
    for (const auto& [name, mirror] : qv::RemoteRegistry::mirrors()) again[name] = mirror.get();
    EXPECT_EQ(again, mirrors) << "no second mirror";
    EXPECT_EQ(actionNames(), actions);
    EXPECT_EQ(qv::RemoteConfig::appliers().size(), appliers) << "no second applier";
}

TEST_F(RemoteSetupTest, AClientRegistersTheMirrorsButNoSettingsOrActionsBesideTheSiteDetail) {
    std::set<std::string> serverMirrors;
    for (const auto& [name, mirror] : qv::RemoteRegistry::mirrors()) serverMirrors.insert(name);

    registerAfresh(true);
    std::set<std::string> clientMirrors;
    for (const auto& [name, mirror] : qv::RemoteRegistry::mirrors()) clientMirrors.insert(name);
    EXPECT_EQ(clientMirrors, serverMirrors);
    EXPECT_EQ(actionNames(), std::set<std::string>{"site.detail"});
    EXPECT_TRUE(qv::RemoteConfig::appliers().empty());
}

TEST_F(RemoteSetupTest, SiteDetailAnswersUnknownOrFailsOnAnIncompleteRequest) {
    struct Case {
        std::string payload, answer;
    };
    const Case cases[] = {
        {R"({"thema":"strom","standort":"FOH"})", R"({"error":"unbekannt"})"},
        {R"({"thema":"strom"})", "Fehler: Standort-Detail: „standort“ fehlt oder passt nicht"},
        {R"({"thema":"strom","standort":7})", "Fehler: Standort-Detail: „standort“ fehlt oder passt nicht"},
        {"kein JSON", "Fehler: "},
    };
    for (const auto& c : cases) {
        const auto answer = act("site.detail", c.payload);
        EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << c.payload;
    }
}

}  // namespace
}  // namespace qvtest
