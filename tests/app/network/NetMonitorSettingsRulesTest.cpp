// The settings form's rows: their order, labels and choices, which stored values select a choice,
// how each control writes its field and nothing else, and what submitting the sACN field sets off.
#include "Quorvantis/network/NetMonitorSettingsRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorvantis/network/NetConfig.h"

namespace qv {
namespace {

using RowKind = NetSettingsRow::Kind;
using SettingsField = NetSettingsField;
namespace SettingsRules = NetMonitorSettingsRules;

const NetSettingsRow& rowFor(const std::vector<NetSettingsRow>& rows, SettingsField field) {
    for (const auto& row : rows)
        if (row.field == field) return row;
    throw std::runtime_error("no row");
}

std::vector<std::string> labels(const NetSettingsRow& row) {
    std::vector<std::string> out;
    for (const auto& choice : row.choices) out.push_back(choice.label);
    return out;
}

TEST(NetMonitorSettingsRows, ComeInFormOrderWithTheirKinds) {
    const auto rows = SettingsRules::rows(false);
    ASSERT_EQ(rows.size(), 20u);
    const std::vector<std::pair<RowKind, std::string>> expected = {
        {RowKind::picker, "Ping alle"},
        {RowKind::picker, "Offline nach"},
        {RowKind::note, "Live: Ping jede Sekunde, offline nach 2 verpassten Antworten ≈ 2 s. Alle Geräte werden "
                     "gleichzeitig angepingt."},
        {RowKind::picker, "SNMP alle"},
        {RowKind::toggle, "SNMP automatisch bei Licht- und MA-Geräten"},
        {RowKind::toggle, "SNMP bei allen Geräten versuchen"},
        {RowKind::note, rows[6].label},
        {RowKind::picker, "Art-Net-Abfrage alle"},
        {RowKind::text, "sACN-Universen zusätzlich"},
        {RowKind::note, "Für Pulte ohne Universe Discovery, z. B. „1-32, 100“. Mit Discovery werden Universen "
                     "automatisch erkannt."},
        {RowKind::picker, "Temperatur-Warnung ab"},
        {RowKind::note, rows[11].label},
        {RowKind::picker, "Lüfter-Alarm unter"},
        {RowKind::note, rows[13].label},
        {RowKind::toggle, "Als Art-Net-Empfänger anmelden"},
        {RowKind::note, SettingsRules::artnetSubscribeNote(false)},
        {RowKind::toggle, "Neue/unbekannte Geräte als Alarm melden"},
        {RowKind::note, "Voraussetzung: unter „Adressen“ einmal „Alle als bekannt übernehmen“."},
        {RowKind::toggle, "Mitteilungen bei Alarmen"},
        {RowKind::toggle, "Beim App-Start überwachen"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].kind, expected[i].first) << i;
        EXPECT_EQ(rows[i].label, expected[i].second) << i;
        EXPECT_EQ(rows[i].field.has_value(), rows[i].kind != RowKind::note) << i;
    }
    EXPECT_NE(rows[6].label.find("alle 10 Minuten erneut gefragt"), std::string::npos);
    EXPECT_NE(rows[11].label.find("SSD Warnung ab 75 °C, Hoch ab 85 °C."), std::string::npos);
    EXPECT_NE(rows[13].label.find("normal um 800 U/min"), std::string::npos);
}

TEST(NetMonitorSettingsRows, PickersOfferTheirFixedChoices) {
    const auto rows = SettingsRules::rows(false);
    struct Case {
        SettingsField field;
        std::vector<double> values;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {SettingsField::pingInterval, {0.5, 1, 2, 5, 10}, {"0,5 s", "1 s", "2 s", "5 s", "10 s"}},
        {SettingsField::offlineAfter, {1, 2, 3}, {"1 verpassten Antwort", "2 verpassten Antworten", "3 verpassten Antworten"}},
        {SettingsField::snmpInterval, {5, 15, 30, 60}, {"5 s", "15 s", "30 s", "60 s"}},
        {SettingsField::artPollInterval, {1, 3, 10, 30}, {"1 s", "3 s", "10 s", "30 s"}},
        {SettingsField::tempLimit, {50, 60, 70, 80}, {"50 °C", "60 °C", "70 °C", "80 °C"}},
        {SettingsField::fanMinRPM, {200, 300, 400, 500, 600}, {"200 U/min", "300 U/min", "400 U/min", "500 U/min", "600 U/min"}},
    };
    for (const auto& c : cases) {
        const auto& row = rowFor(rows, c.field);
        EXPECT_EQ(labels(row), c.labels);
        std::vector<double> values;
        for (const auto& choice : row.choices) values.push_back(choice.value);
        EXPECT_EQ(values, c.values);
    }
}

TEST(NetMonitorSettingsRows, StoredValueSelectsItsChoiceOrNone) {
    const auto rows = SettingsRules::rows(false);
    struct Case {
        const char* what;
        SettingsField field;
        double stored;
        std::optional<std::size_t> selected;
    };
    const Case cases[] = {
        {"half a second", SettingsField::pingInterval, 0.5, 0},
        {"fresh ping", SettingsField::pingInterval, 1, 1},
        {"offline after 3", SettingsField::offlineAfter, 3, 2},
        {"old snmp interval", SettingsField::snmpInterval, 20, std::nullopt},
        {"fresh snmp", SettingsField::snmpInterval, 15, 1},
        {"fan limit", SettingsField::fanMinRPM, 600, 4},
        {"temperature off the list", SettingsField::tempLimit, 65, std::nullopt},
    };
    for (const auto& c : cases) {
        const NetConfig config = SettingsRules::withValue(NetConfig{}, c.field, c.stored);
        EXPECT_EQ(SettingsRules::selectedChoice(rowFor(rows, c.field), config), c.selected) << c.what;
        EXPECT_EQ(SettingsRules::value(config, c.field), c.stored) << c.what;
    }
}

TEST(NetMonitorSettingsRows, EachControlWritesOnlyItsOwnField) {
    const NetConfig base;
    struct Case {
        const char* what;
        NetConfig after;
        std::function<void(NetConfig&)> expected;
    };
    const Case cases[] = {
        {"ping", SettingsRules::withValue(base, SettingsField::pingInterval, 10), [](NetConfig& c) { c.pingInterval = 10; }},
        {"offline", SettingsRules::withValue(base, SettingsField::offlineAfter, 3), [](NetConfig& c) { c.offlineAfter = 3; }},
        {"snmp", SettingsRules::withValue(base, SettingsField::snmpInterval, 60), [](NetConfig& c) { c.snmpInterval = 60; }},
        {"artpoll", SettingsRules::withValue(base, SettingsField::artPollInterval, 30), [](NetConfig& c) { c.artPollInterval = 30; }},
        {"temp", SettingsRules::withValue(base, SettingsField::tempLimit, 50), [](NetConfig& c) { c.tempLimit = 50; }},
        {"fan", SettingsRules::withValue(base, SettingsField::fanMinRPM, 200), [](NetConfig& c) { c.fanMinRPM = 200; }},
        {"auto lighting", SettingsRules::withFlag(base, SettingsField::snmpAutoLighting, false), [](NetConfig& c) { c.snmpAutoLighting = false; }},
        {"snmp all", SettingsRules::withFlag(base, SettingsField::snmpAll, true), [](NetConfig& c) { c.snmpAll = true; }},
        {"subscribe", SettingsRules::withFlag(base, SettingsField::artnetSubscribe, true), [](NetConfig& c) { c.artnetSubscribe = true; }},
        {"new devices", SettingsRules::withFlag(base, SettingsField::alarmNewDevices, true), [](NetConfig& c) { c.alarmNewDevices = true; }},
        {"notify", SettingsRules::withFlag(base, SettingsField::notify, false), [](NetConfig& c) { c.notify = false; }},
        {"auto start", SettingsRules::withFlag(base, SettingsField::autoStart, true), [](NetConfig& c) { c.autoStart = true; }},
        {"universes", SettingsRules::withSACNUniverses(base, "1-32, 100"), [](NetConfig& c) { c.sacnUniverses = "1-32, 100"; }},
        {"a flag call never touches a number", SettingsRules::withFlag(base, SettingsField::pingInterval, true), [](NetConfig&) {}},
        {"a number call never touches a flag", SettingsRules::withValue(base, SettingsField::notify, 0), [](NetConfig&) {}},
    };
    for (const auto& c : cases) {
        NetConfig expected = base;
        c.expected(expected);
        EXPECT_EQ(c.after, expected) << c.what;
    }
    const NetConfig on = SettingsRules::withFlag(base, SettingsField::autoStart, true);
    EXPECT_TRUE(SettingsRules::flag(on, SettingsField::autoStart));
    EXPECT_TRUE(SettingsRules::flag(base, SettingsField::notify)) << "fresh configuration notifies";
    EXPECT_FALSE(SettingsRules::flag(base, SettingsField::snmpAll));
}

TEST(NetMonitorSettingsRows, ReceiverNoteNamesTheMachineThatListens) {
    struct Case {
        bool client;
        const char* who;
        const char* where;
        const char* notThere;
    };
    for (const auto& c : {Case{true, "meldet sich der Server als", "sendet dann auch zum Server und", "dieser Rechner"},
                          Case{false, "meldet sich dieser Rechner als", "sendet dann auch hierher und", "Server"}}) {
        const std::string note = SettingsRules::artnetSubscribeNote(c.client);
        EXPECT_NE(note.find(c.who), std::string::npos) << note;
        EXPECT_NE(note.find(c.where), std::string::npos) << note;
        EXPECT_EQ(note.find(c.notThere), std::string::npos) << note;
        EXPECT_EQ(note.find("Mac"), std::string::npos) << note;
        EXPECT_EQ(note.rfind("Pulte schicken Art-Net meist per Unicast nur an die Nodes. Eingeschaltet meldet sich ", 0), 0u);
        EXPECT_NE(note.find(" als Visualisierer für alle Node-/Patch-Universen – das Pult sendet dann auch "),
                  std::string::npos);
        EXPECT_EQ(SettingsRules::rows(c.client)[15].label, note);
    }
}

TEST(NetMonitorSettingsRows, SubmittingUniversesRestartsOnlyWhereItHelps) {
    struct Case {
        bool client, running;
        NetSettingsSubmit expected;
    };
    for (const auto& c : {Case{true, true, NetSettingsSubmit::sendRestart}, Case{true, false, NetSettingsSubmit::sendRestart},
                          Case{false, true, NetSettingsSubmit::restartLocally},
                          Case{false, false, NetSettingsSubmit::nothing}})
        EXPECT_EQ(SettingsRules::onSACNSubmit(c.client, c.running), c.expected) << c.client << c.running;
}

}  // namespace
}  // namespace qv
