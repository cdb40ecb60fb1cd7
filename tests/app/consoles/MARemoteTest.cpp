// The console monitor's part of the client/server protocol: the registered mirrors, the actions a
// server answers (and a client does not have), and the mirror checks of the remote self-test.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <optional>

#include "Quorvantis/consoles/MALineLog.h"
#include "Quorvantis/consoles/MARemote.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

class MARemoteTest : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    void SetUp() override { registerAs(false); }
    void TearDown() override {
        RemoteRegistry::mirrors().clear();
        RemoteActions::handlers().clear();
        MALineLog::shared().clear();
        clientMode.reset();
    }

    void registerAs(bool client) {
        if (clientMode) clientMode->set(client);
        else clientMode.emplace(client);
        RemoteRegistry::mirrors().clear();
        RemoteActions::handlers().clear();
        MARemote::registerRemote();
    }

    // The answer of an action, or "Fehler: " and its error text.
    static std::string act(const std::string& name, const std::string& payload) {
        std::string result;
        RemoteActions::handle(name, payload, [&](std::optional<std::string> bytes, std::exception_ptr error) {
            result = bytes.value_or("");
            if (error) try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    result = "Fehler: " + std::string(e.what());
                }
        });
        return result;
    }
};

TEST_F(MARemoteTest, MirrorsInEveryModeActionsOnlyOnAServer) {
    const std::map<std::string, double> parts = {{"ma", 2}, {"malines", 2}, {"mastats", 5}, {"maleaderboard", 15}};
    for (const bool client : {false, true}) {
        registerAs(client);
        for (const auto& [name, interval] : parts) {
            ASSERT_TRUE(RemoteRegistry::mirrors().count(name)) << name;
            EXPECT_EQ(RemoteRegistry::mirrors().at(name)->remoteInterval(), interval) << name;
        }
        EXPECT_EQ(RemoteActions::handlers().count("ma.lines"), client ? 0u : 1u);
        EXPECT_EQ(RemoteActions::handlers().count("ma.lines.clear"), client ? 0u : 1u);
    }
}

TEST_F(MARemoteTest, TheMirrorSendsTheNewestLinesOnly) {
    auto& log = MALineLog::shared();
    const auto total = static_cast<std::int64_t>(MARemote::mirrorTail) + 5;
    for (std::int64_t i = 0; i < total; ++i) log.append(clock().now(), "FOH", "Zeile", MALine::Kind::info);
    const auto batch = MALineBatch::fromJSON(RemoteStateJSON::decode(RemoteRegistry::mirrors().at("malines")->remoteSnapshot()));
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->lines.size(), MARemote::mirrorTail);
    EXPECT_EQ(batch->lines.front().number, 6);
    EXPECT_EQ(batch->last, total);
    EXPECT_EQ(batch->checksum, log.checksum());
}

TEST_F(MARemoteTest, LinesActionAnswersFromANumberAndClearStartsAnewEpoch) {
    auto& log = MALineLog::shared();
    for (int i = 0; i < 4; ++i) log.append(clock().now(), "FOH", "Zeile", MALine::Kind::info);
    struct Case {
        const char* payload;
        std::string answer;  // the numbers, or the start of the error
    };
    const Case cases[] = {
        {"{}", "1 2 3 4"},
        {R"({"after":2})", "3 4"},
        {R"({"after":4})", ""},
        {R"({"after":"2"})", "Fehler: Die Anfrage passt nicht."},
        {"[2]", "Fehler: Die Anfrage passt nicht."},
        {"kein JSON", "Fehler: "},
    };
    for (const auto& c : cases) {
        const auto answer = act("ma.lines", c.payload);
        if (answer.starts_with("Fehler: ")) {
            EXPECT_TRUE(answer.starts_with(c.answer)) << c.payload << ": " << answer;
            continue;
        }
        const auto batch = MALineBatch::fromJSON(RemoteStateJSON::decode(answer));
        ASSERT_TRUE(batch) << answer;
        std::string numbers;
        for (const auto& line : batch->lines) numbers += (numbers.empty() ? "" : " ") + std::to_string(line.number);
        EXPECT_EQ(numbers, c.answer) << c.payload;
        EXPECT_EQ(batch->epoch, log.epoch());
    }
    EXPECT_EQ(log.lines().size(), 4u) << "reading changes nothing";

    const auto epoch = log.epoch();
    EXPECT_EQ(act("ma.lines.clear", ""), R"({"ok":true})");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_NE(log.epoch(), epoch);
}

TEST(MARemoteSelfTest, PrintsItsFiveChecksAsPassedAndKeepsTheResult) {
    std::ostringstream out;
    bool ok = true;
    MARemote::selfTest(ok, out);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.str(),
              "OK   MA-Protokoll: Zeilen fortlaufend nummeriert, ab Nummer abrufbar\n"
              "OK   MA-Protokoll: Client hängt nur neue Zeilen an\n"
              "OK   MA-Protokoll: Leeren beginnt im Client von vorn\n"
              "OK   MA-Spiegel: gleiche Prüfsumme bei gleichem Zustand\n"
              "OK   MA-Spiegel: Zeilenart ohne Namen übertragen\n");
    EXPECT_TRUE(MALineLog::shared().lines().empty()) << "the checks use logs of their own";
}

}  // namespace
}  // namespace qv
