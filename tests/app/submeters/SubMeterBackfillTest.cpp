// A sub-meter started in the past: the counter now minus the energy that the meter's memory
// recorded since then, the note on where it came from, and the meters and servers that cannot.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "../meters/MeterTestSupport.h"
#include "Quorvantis/meters/SubMeterBackfill.h"
#include "core/foundation/AppLocale.h"

namespace qv {
namespace {

using Q = SubMeterQuantity;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

const Clock::WallTime backfillNow = *fromUnixSeconds(1'800'000'000);

Clock::WallTime minutesAgo(double minutes) { return backfillNow - fromSeconds(minutes * 60); }

// One point per minute from `fromMinutes` ago up to `toMinutes` ago, all with `watts`.
std::vector<RecordPoint> everyMinute(int fromMinutes, int toMinutes, double watts) {
    std::vector<RecordPoint> points;
    for (int m = fromMinutes; m >= toMinutes; --m) points.push_back({minutesAgo(m), watts});
    return points;
}

TEST(SubMeterBackfill, AnHourOfConstantPowerFromTheMemory) {
    const auto points = everyMinute(60, 0, 1200);
    ASSERT_EQ(points.size(), 61u);
    const auto result = SubMeterBackfill::compute(Q::activeImport, 50'000, points, minutesAgo(60), backfillNow);
    EXPECT_DOUBLE_EQ(result.baseline, 50'000 - 1200);
    EXPECT_EQ(result.note, "Aus Gerätespeicher (61 Minutenwerte)");
}

TEST(SubMeterBackfill, GapsTailAndSignsOfThePower) {
    struct Case {
        const char* what;
        Q quantity;
        std::vector<RecordPoint> points;
        double energy;
    };
    const std::vector<Case> cases = {
        {"11 min Lücke zählt nicht", Q::activeImport, {{minutesAgo(30), 600}, {minutesAgo(19), 600}}, 0},
        {"genau 10 min zählen", Q::activeImport, {{minutesAgo(30), 600}, {minutesAgo(20), 600}}, 100},
        {"letzter Wert hält bis jetzt", Q::activeImport, {{minutesAgo(10), 600}}, 100},
        {"letzter Wert zu alt", Q::activeImport, {{minutesAgo(12), 600}, {minutesAgo(11), 600}}, 10},
        {"Wert NaN: Paar fällt weg", Q::activeImport, {{minutesAgo(30), nan}, {minutesAgo(25), 600}, {minutesAgo(20), 600}}, 50},
        {"Bezug zählt keine Einspeisung", Q::activeImport, everyMinute(10, 0, -1200), 0},
        {"Lieferung zählt Einspeisung positiv", Q::activeExport, everyMinute(10, 0, -1200), 200},
        {"Saldo zieht Einspeisung ab", Q::activeNet, everyMinute(10, 0, -1200), -200},
        {"Blindleistung", Q::reactiveInd, everyMinute(10, 0, 600), 100},
        {"gleiche Zeit: dt 0 zählt nicht", Q::activeImport, {{minutesAgo(20), 600}, {minutesAgo(20), 600}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SubMeterBackfill::integrate(c.quantity, c.points, backfillNow), c.energy, 1e-9) << c.what;
    EXPECT_EQ(SubMeterBackfill::memoryVariable(Q::activeExport), "_PLN[3]");
    EXPECT_EQ(SubMeterBackfill::memoryVariable(Q::reactiveInd), "_QLN[3]");
    EXPECT_EQ(SubMeterBackfill::memoryVariable(Q::apparent), "_SLN[3]");
}

TEST(SubMeterBackfill, NotesForNoPointsLateFirstPointAndManyPoints) {
    const auto none = SubMeterBackfill::compute(Q::activeImport, 777, {}, minutesAgo(60), backfillNow);
    EXPECT_EQ(none, (SubMeterBackfill::Result{777, "Kein Verbrauch im Gerätespeicher seit Start"}));

    const auto late = everyMinute(60, 0, 100);
    EXPECT_EQ(SubMeterBackfill::note(late, minutesAgo(180)),
              "Aus Gerätespeicher (61 Minutenwerte) – erster Speicherwert " + AppLocale::formatDateTime(minutesAgo(60)));
    EXPECT_EQ(SubMeterBackfill::note(late, minutesAgo(120)), "Aus Gerätespeicher (61 Minutenwerte)")
        << "genau 1 h nach dem Start: ohne Datum";
    EXPECT_EQ(SubMeterBackfill::note(everyMinute(1439, 0, 1), minutesAgo(1440)),
              "Aus Gerätespeicher (1.440 Minutenwerte)");
}

TEST(SubMeterBackfill, TheCounterFromTwoRegistersNeverReadsPastAShortReply) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> words;
        std::optional<double> counter;
    };
    const std::vector<Case> cases = {
        {"230,0 als Float", {0x4366, 0x0000}, 230.0},
        {"ein Register mehr stört nicht", {0x4366, 0x0000, 0xFFFF}, 230.0},
        {"nur ein Register", {0x4366}, std::nullopt},
        {"leere Antwort", {}, std::nullopt},
        {"NaN", {0x7FC0, 0x0000}, std::nullopt},
        {"unendlich", {0x7F80, 0x0000}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SubMeterBackfill::counterFromRegisters(c.words), c.counter) << c.what;
}

TEST(SubMeterBackfill, RecordsOfTheActionReadBack) {
    const SubMeterBackfillRequest request{"5E1F0000-0000-4000-8000-000000000001", Q::activeNet, minutesAgo(90)};
    const auto json = request.toJSON();
    EXPECT_EQ(json["quantity"], "Wirkenergie (Saldo)");
    EXPECT_EQ(json["since"], 1'800'000'000 - 5400);
    const auto back = SubMeterBackfillRequest::fromJSON(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, request.id);
    EXPECT_EQ(back->quantity, Q::activeNet);
    EXPECT_EQ(back->since, request.since);
    EXPECT_FALSE(SubMeterBackfillRequest::fromJSON({{"id", "x"}, {"quantity", "Strom"}, {"since", 1}}));

    const SubMeterBackfill::Result result{1234.5, "Aus Gerätespeicher (3 Minutenwerte)"};
    EXPECT_EQ(SubMeterBackfill::Result::fromJSON(result.toJSON()), result);
    EXPECT_FALSE(SubMeterBackfill::Result::fromJSON({{"baseline", 1}}));
}

class SubMeterBackfillMeterTest : public test::MeterFixture {
protected:
    // The failure text of a backfill for the meter, after the loop delivered it.
    std::string failure(const Device& device, const MeterValues& values = {}) {
        auto monitor = DeviceMonitor::make(device);
        if (!values.empty()) monitor->applyValues(values, at(0), 0);
        std::optional<std::string> text;
        SubMeterBackfill::baseline(Q::activeImport, at(-3600), monitor,
                                   [&](std::optional<SubMeterBackfill::Result> result, std::exception_ptr error) {
                                       if (result || !error) {
                                           text.emplace("kein Fehler");
                                           return;
                                       }
                                       try {
                                           std::rethrow_exception(error);
                                       } catch (const std::exception& e) {
                                           text.emplace(e.what());
                                       }
                                   });
        EXPECT_TRUE(waitFor([&] { return text.has_value(); }));
        return text.value_or("keine Antwort");
    }

    static Device meter(ConnectionKind kind, const std::string& profile = "janitza-umg") {
        Device d;
        d.name = "UV Bühne";
        d.kind = kind;
        d.host = "127.0.0.1";
        d.profileID = profile;
        return d;
    }
};

TEST_F(SubMeterBackfillMeterTest, MetersWithoutAReadableMemoryAndClientsOfAnOldServer) {
    const std::string needsMemory = SubMeterBackfill::needsMemoryText;
    EXPECT_EQ(failure(meter(ConnectionKind::rtu)), needsMemory);
    EXPECT_EQ(failure(meter(ConnectionKind::demo)), needsMemory);
    EXPECT_EQ(failure(meter(ConnectionKind::tcp, "siemens-pac3200")), needsMemory);
    EXPECT_EQ(failure(meter(ConnectionKind::tcp), {{19068, nan}}), "Aktueller Zählerstand konnte nicht gelesen werden.");

    clientMode->set(true);
    EXPECT_EQ(failure(meter(ConnectionKind::rtu)), needsMemory) << "auch auf einem Client";
    MeterHooks::shared().serverHas = [](const std::string&) { return false; };
    EXPECT_EQ(failure(meter(ConnectionKind::tcp)), "Server kann das noch nicht (Update nötig)");

    // A server that offers it computes it; its refusal reaches the caller unchanged.
    std::optional<std::string> sent;
    MeterHooks::shared().serverHas = [](const std::string& name) { return name == "submeters.backfill"; };
    MeterHooks::shared().remoteAction = [&](const std::string& name, const nlohmann::json& payload,
                                            MeterHooks::ActionDone done) {
        sent = name + " " + payload.value("quantity", "");
        done(std::nullopt, std::make_exception_ptr(std::runtime_error("Messgerät auf dem Server unbekannt")));
    };
    EXPECT_EQ(failure(meter(ConnectionKind::tcp)), "Messgerät auf dem Server unbekannt");
    EXPECT_EQ(sent, "submeters.backfill Wirkenergie bezogen");
}

}  // namespace
}  // namespace qv
