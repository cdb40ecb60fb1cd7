// Acknowledging, clearing and exporting the alarm log, and the client side: commands to the server
// and the server's mirrored state.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/alarms/AlarmLogExport.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "app/alarms/AlarmTestSupport.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

using testing::AlarmFixture;

// Dates in the export use the machine's time zone; the tests pin it to UTC.
class ScopedUTC {
public:
    ScopedUTC() {
        if (const char* tz = std::getenv("TZ")) previous_ = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~ScopedUTC() {
        if (previous_) ::setenv("TZ", previous_->c_str(), 1); else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> previous_;
};

class AlarmLogTest : public AlarmFixture {
protected:
    std::optional<AlarmEngine> engine;
    int changes = 0;

    void SetUp() override {
        AlarmFixture::SetUp();
        engine.emplace(meterID, "Verteiler A");
        engine->onChange = [this] { ++changes; };
    }

    // A raise at 0 s and its clear at 5 s of a rule on L1 voltage above 230 V.
    AlarmRule raiseAndClear() {
        AlarmRule rule;
        rule.address = 19000;
        rule.threshold = 230;
        rule.delay = 0;
        engine->upsert(rule);
        engine->evaluate({{19000, 231}}, at(0));
        engine->evaluate({{19000, 229}}, at(5));
        return rule;
    }

    std::optional<UserDefaults::Bytes> storedLog() const { return UserDefaults::standard().data(engine->logKey()); }
};

TEST_F(AlarmLogTest, ExportOfAnEmptyLogIsTheHeaderAlone) {
    EXPECT_EQ(engine->exportCSV(), "Zeitpunkt;Gerät;Art;Stufe;Meldung;Quittiert");
}

TEST_F(AlarmLogTest, ExportListsOldestFirstWithCRLFAndNoBreakAtTheEnd) {
    ScopedUTC utc;  // the fake clock starts at 2024-01-01 00:00:00 UTC
    raiseAndClear();
    engine->setDeviceName("Bühne; links");
    EXPECT_EQ(engine->exportCSV(),
              "Zeitpunkt;Gerät;Art;Stufe;Meldung;Quittiert\r\n"
              "2024-01-01 00:00:00;\"Bühne; links\";Kommt;Alarm;Spannung L-N L1 > 230,0 V \u2013 aktuell 231,0 V;nein\r\n"
              "2024-01-01 00:00:05;\"Bühne; links\";Geht;Alarm;Wieder normal: Spannung L-N L1 = 229,0 V;ja");
}

TEST_F(AlarmLogTest, ExportRowsFollowTheLogOrderNotTheDates) {
    ScopedUTC utc;
    engine->communicationFailed(at(100));
    engine->communicationFailed(at(110));    // lost, dated 110
    engine->evaluate({}, at(50));            // restored, dated earlier but logged later
    const auto csv = engine->exportCSV();
    EXPECT_LT(csv.find("Kommunikation weg"), csv.find("Kommunikation da"));
}

TEST_F(AlarmLogTest, ExportFieldsAreQuotedAndDefusedForSpreadsheets) {
    struct Case {
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {"Verteiler A", "Verteiler A"},
        {"A;B", "\"A;B\""},
        {"Zoll \"12\"", "\"Zoll \"\"12\"\"\""},
        {"Zeile 1\nZeile 2", "\"Zeile 1\nZeile 2\""},
        {"Zeile 1\r\nZeile 2", "\"Zeile 1\r\nZeile 2\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+49 170", "'+49 170"},
        {"-5 V", "'-5 V"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab", "'\tTab"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AlarmLogExport::field(c.text), c.field) << c.text;
}

TEST_F(AlarmLogTest, AcknowledgingOneAllAndClearing) {
    engine->communicationFailed(at(0));
    engine->communicationFailed(at(10));
    raiseAndClear();
    ASSERT_EQ(engine->unacknowledgedCount(), 2);

    changes = 0;
    const auto logBefore = storedLog();
    engine->acknowledge(UUIDText::random());  // not in the log: nothing at all
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(storedLog(), logBefore);

    const auto lostID = engine->events().back().id;
    engine->acknowledge(lostID);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(engine->events().back().acknowledged);
    EXPECT_EQ(engine->unacknowledgedCount(), 1);
    EXPECT_NE(storedLog(), logBefore);
    AlarmEngine reloaded(meterID, "Verteiler A");
    EXPECT_TRUE(reloaded.events().back().acknowledged);

    engine->acknowledgeAll();
    EXPECT_EQ(engine->unacknowledgedCount(), 0);
    engine->acknowledgeAll();  // nothing left to acknowledge: still saved and reported
    EXPECT_EQ(changes, 3);

    engine->clearLog();
    EXPECT_TRUE(engine->events().empty());
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(storedLog(), (UserDefaults::Bytes{'[', ']'}));
}

TEST_F(AlarmLogTest, OnAClientTheLogActionsGoToTheServerAndChangeNothingHere) {
    raiseAndClear();
    clientMode->set(true);
    // The client's engine holds the server's log as its mirror delivered it.
    AlarmEngine client(meterID, "Verteiler A");
    client.applyRemote(engine->remoteState());
    const auto events = client.events();
    ASSERT_EQ(events, engine->events());
    const auto eventID = events.back().id;
    changes = 0;
    client.onChange = [this] { ++changes; };
    client.acknowledge(eventID);
    client.acknowledgeAll();
    client.clearLog();
    EXPECT_EQ(journal.starting("action"),
              (std::vector<std::string>{
                  "action alarms.ack {\"event\":\"" + eventID + "\",\"id\":\"" + meterID + "\"}",
                  "action alarms.ackAll {\"id\":\"" + meterID + "\"}",
                  "action alarms.clearLog {\"id\":\"" + meterID + "\"}",
              }));
    EXPECT_EQ(client.events(), events);
    EXPECT_EQ(changes, 0);
}

TEST_F(AlarmLogTest, RemoteStateKeysRulesByCanonicalIDAndRoundTrips) {
    const auto rule = raiseAndClear();
    engine->evaluate({{19000, 231}}, at(6));
    const auto state = engine->remoteState();
    EXPECT_EQ(state.states.begin()->first, rule.id);
    const auto json = nlohmann::json::parse(state.toJSON().dump());
    const auto decoded = AlarmRemoteState::fromJSON(json);
    ASSERT_TRUE(decoded);

    clientMode->set(true);
    AlarmEngine client(meterID, "Verteiler A");
    client.applyRemote(*decoded);
    EXPECT_EQ(client.config().rules, engine->config().rules);
    EXPECT_EQ(client.states(), engine->states());
    EXPECT_EQ(client.events().size(), engine->events().size());
    EXPECT_EQ(client.activeCount(), 1);
}

TEST_F(AlarmLogTest, MirrorPublishesOnlyWhatDiffers) {
    const auto rule = raiseAndClear();
    clientMode->set(true);
    AlarmEngine client(meterID, "Verteiler A");
    auto snapshot = engine->remoteState();
    client.applyRemote(snapshot);

    // Track whether the configuration is written again (a client sends it to its server).
    std::vector<std::string> uploads;
    SettingsStore::setUpload([&](const std::string& key, const std::optional<nlohmann::json>&) { uploads.push_back(key); });
    RemoteSync::setSynced(true);
    int clientChanges = 0;
    client.onChange = [&] { ++clientChanges; };

    client.applyRemote(snapshot);  // same state: nothing published, nothing written
    EXPECT_TRUE(uploads.empty());
    EXPECT_EQ(clientChanges, 1);

    snapshot.commLost = true;  // only the flag differs
    client.applyRemote(snapshot);
    EXPECT_TRUE(client.commLost());
    EXPECT_TRUE(uploads.empty());

    snapshot.config.commLossDelay = 30;
    client.applyRemote(snapshot);
    EXPECT_EQ(client.config().commLossDelay, 30);
    EXPECT_EQ(uploads, std::vector<std::string>{"alarms." + meterID});

    // A state key that is no UUID is dropped; another spelling of an id gives way to the canonical one.
    std::string lower = rule.id;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    snapshot.states.clear();
    snapshot.states["kein-uuid"] = AlarmRuleState{true, std::nullopt, std::nullopt};
    snapshot.states[lower] = AlarmRuleState{false, std::nullopt, std::nullopt};
    snapshot.states[rule.id] = AlarmRuleState{true, std::nullopt, at(1)};
    client.applyRemote(snapshot);
    ASSERT_EQ(client.states().size(), 1u);
    EXPECT_EQ(client.states().at(rule.id), (AlarmRuleState{true, std::nullopt, at(1)}));

    // A log that arrives empty replaces the local one; a client never stores the log.
    const auto logBefore = UserDefaults::standard().get(client.logKey());
    snapshot.events.clear();
    client.applyRemote(snapshot);
    EXPECT_TRUE(client.events().empty());
    EXPECT_EQ(UserDefaults::standard().get(client.logKey()), logBefore);

    SettingsStore::setUpload(nullptr);
    RemoteSync::setSynced(false);
}

}  // namespace
}  // namespace qv
