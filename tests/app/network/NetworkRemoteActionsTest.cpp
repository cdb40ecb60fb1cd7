// The server's network commands as a client's request reaches them: through the action table that
// the network registration fills, with the bytes a client sends.
#include "NetworkTestSupport.h"

#include <fstream>

#include "Quorvantis/network/NetworkRemote.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteConfig.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "platform/Clock.h"

namespace qv::test {
namespace {

const char* const kNetworkCommands[] = {"net.start",        "net.stop",         "net.restart",     "net.clearEvents",
                                        "net.clearLighting", "net.clearNetwork", "net.forgetKnown", "tovrelindax.history"};

struct ActionOutcome {
    std::optional<std::string> reply;
    std::string error;  // the text the server would send back
};

class NetworkRemoteActions : public NetworkFixture {
protected:
    void TearDown() override {
        for (const char* name : kNetworkCommands) RemoteActions::handlers().erase(name);
        RemoteRegistry::mirrors().erase("netconfig");
        // The settings the registration added hold the monitor of the test that ends here.
        for (const std::string setting : {"network.v1", TovrelindaxStore::distributorMapKey}) {
            RemoteConfig::preparers().erase(setting);
            std::erase_if(RemoteConfig::appliers(), [&](const auto& entry) { return entry.first == setting; });
        }
        TovrelindaxStore::shared().racks.clear();
        NetworkFixture::TearDown();
    }

    static ActionOutcome run(const std::string& name, const std::string& payload) {
        ActionOutcome outcome;
        RemoteActions::handle(name, payload, [&](std::optional<std::string> bytes, std::exception_ptr error) {
            outcome.reply = std::move(bytes);
            if (!error) return;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& failure) {
                outcome.error = failure.what();
            }
        });
        return outcome;
    }
};

TEST_F(NetworkRemoteActions, CommandsWithoutArgumentAnswerOkWhateverThePayload) {
    NetworkMonitor monitor(key, freePorts());
    NetworkRemote::registerRemote(monitor, false);
    for (const char* name : {"net.clearLighting", "net.clearNetwork", "net.forgetKnown", "net.restart", "net.stop"})
        for (const char* payload : {"{}", "", "kein JSON", R"({"unbekannt":[1,2]})"}) {
            const auto outcome = run(name, payload);
            EXPECT_EQ(outcome.reply, R"({"ok":true})") << name << " with " << payload;
            EXPECT_EQ(outcome.error, "") << name;
        }
    EXPECT_FALSE(monitor.isRunning()) << "a restart of a stopped monitor leaves it stopped";
}

TEST_F(NetworkRemoteActions, ClearingEventsEmptiesTheListAndTheLogFile) {
    NetworkMonitor monitor(key, freePorts());
    const auto file = data / NetworkMonitor::eventLogFileName;
    monitor.enableEventLog(file);
    monitor.log(NetEvent::Level::warning, "Switch weg", "Netzwerk");
    monitor.log(NetEvent::Level::info, "Switch zurück", "Netzwerk", true);
    NetworkRemote::registerRemote(monitor, false);

    EXPECT_EQ(run("net.clearEvents", "{}").reply, R"({"ok":true})");
    EXPECT_TRUE(monitor.events().empty());
    std::ifstream in(file);
    const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, "") << "the file is rewritten from the empty list";
}

TEST_F(NetworkRemoteActions, ForgettingKnownAddressesClearsThemFromTheConfiguration) {
    NetworkMonitor monitor(key, freePorts());
    auto config = monitor.config();
    config.knownMACs = {{"00:11:22:33:44:55", "Pult"}, {"00:11:22:33:44:66", "Node"}};
    config.offlineAfter = 4;
    monitor.setConfig(config);
    NetworkRemote::registerRemote(monitor, false);
    EXPECT_EQ(run("net.forgetKnown", "{}").reply, R"({"ok":true})");
    EXPECT_TRUE(monitor.config().knownMACs.empty());
    EXPECT_EQ(monitor.config().offlineAfter, 4) << "nothing else of the configuration changes";
}

TEST_F(NetworkRemoteActions, BoardHistoryAnswersKnownBoardsAndRefusesUnknownOnes) {
    NetworkMonitor monitor(key, freePorts());
    NetworkRemote::registerRemote(monitor, false);
    TovrelindaxStore::RackState board;
    board.rack.mac = "00:11:22:33:44:55";
    TovrelindaxStore::shared().racks = {board};

    const auto known = run("tovrelindax.history", R"({"mac":"00:11:22:33:44:55"})");
    EXPECT_EQ(known.reply, R"({"channels":{},"input":[],"mac":"00:11:22:33:44:55"})");
    TovrelindaxStore::shared().racks[0].inputHistory = {{*fromUnixSeconds(10.5), {1, 2, 3, 4}}};
    TovrelindaxStore::shared().racks[0].channelHistory[12] = {{*fromUnixSeconds(10.5), {0.5, 4}}};
    EXPECT_EQ(run("tovrelindax.history", R"({"mac":"00:11:22:33:44:55"})").reply,
              R"({"channels":{"12":[{"date":10.5,"values":[0.5,4.0]}]},"input":[{"date":10.5,"values":[1.0,2.0,3.0,4.0]}],)"
              R"("mac":"00:11:22:33:44:55"})")
        << "the board's history, channels under their numbers";
    struct Case {
        const char* what;
        const char* payload;
        const char* error;
    };
    const Case refused[] = {
        {"a MAC no board has", R"({"mac":"00:11:22:33:44:99"})", "Verteiler auf dem Server unbekannt"},
        {"the same MAC in other letters", R"({"mac":"00:11:22:33:44:5A"})", "Verteiler auf dem Server unbekannt"},
        {"no MAC", "{}", "Die Anfrage passt nicht."},
        {"a MAC that is no text", R"({"mac":5})", "Die Anfrage passt nicht."},
    };
    for (const auto& c : refused) {
        const auto outcome = run("tovrelindax.history", c.payload);
        EXPECT_FALSE(outcome.reply) << c.what;
        EXPECT_EQ(outcome.error, c.error) << c.what;
    }
    EXPECT_FALSE(run("tovrelindax.history", "kein JSON").error.empty());
    EXPECT_EQ(TovrelindaxStore::shared().racks.size(), 1u) << "asking adds no board";
}

TEST_F(NetworkRemoteActions, ClientRegistersNoCommands) {
    clientMode->set(true);
    NetworkMonitor monitor(key, freePorts());
    NetworkRemote::registerRemote(monitor, true);
    for (const char* name : kNetworkCommands) EXPECT_FALSE(RemoteActions::handlers().contains(name)) << name;
    EXPECT_TRUE(RemoteRegistry::mirrors().contains("netconfig")) << "the mirror is there in every mode";
}

}  // namespace
}  // namespace qv::test
