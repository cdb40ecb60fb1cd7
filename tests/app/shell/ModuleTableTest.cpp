// The start-up table: which rows each kind of process runs, and the registration of every feature's
// mirrors, settings and actions through it: once per process, mirrors in every mode and settings and
// actions only on a server, the power side's parts with their intervals, and the "site.detail" action.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "Quorvantis/base/Module.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/shell/ModuleSet.h"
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

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ModuleTable, EachKindOfProcessRunsItsRowsInOrder) {
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    using qv::ProcessKind;
    using qv::ProcessRole;
    struct Case {
        ProcessKind kind;
        ProcessRole role;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {ProcessKind::desktop, ProcessRole::server,
         {"meters", "meters.migration", "network", "health", "network.eventLog", "web", "remote.parts", "pairLinks"},
         {"admin", "remote.client", "simulators.meter"}},
        // A client mirrors its server: no migration, no event log of its own, but the poll loop.
        {ProcessKind::desktop, ProcessRole::client,
         {"meters", "network", "health", "web", "remote.parts", "remote.client"},
         {"meters.migration", "network.eventLog", "admin"}},
        // The headless server adds the admin portal, before any store is loaded.
        {ProcessKind::headless, ProcessRole::server, {"admin", "meters", "health", "network.eventLog"}, {"remote.client"}},
        {ProcessKind::testServer, ProcessRole::server,
         {"admin", "meters", "network", "trust", "web", "push", "remote.parts", "simulators.meter"},
         {"meters.migration", "health", "power.alarms", "network.eventLog", "publishStats", "pairLinks"}},
    };
    for (const auto& c : cases) {
        qv::ModuleSet set({c.kind, c.role});
        const auto names = set.names();
        for (const auto& name : c.present) EXPECT_TRUE(contains(names, name)) << name;
        for (const auto& name : c.absent) EXPECT_FALSE(contains(names, name)) << name;
        // Stores and engines come before what reads them, the administration before every store, and
        // the alarm outputs before the meters.
        const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
        EXPECT_LT(at("alarms.outputs"), at("meters"));
        EXPECT_LT(at("meters"), at("network"));
        EXPECT_LT(at("network"), at("web"));
        EXPECT_LT(at("web"), at("remote.parts"));
        if (contains(names, "admin")) EXPECT_LT(at("admin"), at("meters"));
        if (contains(names, "health")) EXPECT_LT(at("health"), at("power.alarms"));
    }
}

class RemotePartsTest : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    std::unique_ptr<qv::ModuleSet> modules;

    void SetUp() override { registerAfresh(false); }
    void TearDown() override {
        modules.reset();
        clearRemoteTables();
        clientMode.reset();
    }

    // The test server's rows: every client/server part without the program's own services.
    void registerAfresh(bool client) {
        modules.reset();
        clientMode.emplace(client);
        clearRemoteTables();
        modules = std::make_unique<qv::ModuleSet>(
            qv::ProcessSetup{qv::ProcessKind::testServer, client ? qv::ProcessRole::client : qv::ProcessRole::server});
        modules->registerRemote();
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

TEST_F(RemotePartsTest, PowerPartsAreRegisteredWithTheirIntervals) {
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

TEST_F(RemotePartsTest, ASecondCallChangesNothing) {
    std::map<std::string, qv::RemoteMirror*> mirrors;
    for (const auto& [name, mirror] : qv::RemoteRegistry::mirrors()) mirrors[name] = mirror.get();
    const auto actions = actionNames();
    const auto appliers = qv::RemoteConfig::appliers().size();
    ASSERT_TRUE(actions.count("energie.reihen"));
    ASSERT_GT(appliers, 0u);

    modules->registerRemote();
    std::map<std::string, qv::RemoteMirror*> again;
    for (const auto& [name, mirror] : qv::RemoteRegistry::mirrors()) again[name] = mirror.get();
    EXPECT_EQ(again, mirrors) << "no second mirror";
    EXPECT_EQ(actionNames(), actions);
    EXPECT_EQ(qv::RemoteConfig::appliers().size(), appliers) << "no second applier";
}

TEST_F(RemotePartsTest, AClientRegistersTheMirrorsButNoSettingsOrActionsBesideTheSiteDetail) {
    std::set<std::string> serverMirrors;
    for (const auto& [name, mirror] : qv::RemoteRegistry::mirrors()) serverMirrors.insert(name);

    registerAfresh(true);
    std::set<std::string> clientMirrors;
    for (const auto& [name, mirror] : qv::RemoteRegistry::mirrors()) clientMirrors.insert(name);
    EXPECT_EQ(clientMirrors, serverMirrors);
    EXPECT_EQ(actionNames(), std::set<std::string>{"site.detail"});
    EXPECT_TRUE(qv::RemoteConfig::appliers().empty());
}

TEST_F(RemotePartsTest, SiteDetailAnswersUnknownOrFailsOnAnIncompleteRequest) {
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
