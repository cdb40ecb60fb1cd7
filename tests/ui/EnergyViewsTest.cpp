// The load-profile card and the energy history sheet over a small archive: one meter "FOH" that drew
// 12,340 W from 09:00 to 10:00 UTC on 2026-01-30, read at 12:00 of that day (local time is UTC here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Quorvantis/energy/EnergyArchive.h"
#include "Quorvantis/energy/EnergyWork.h"
#include "Quorvantis/energy/MinuteRow.h"
#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/ui/energy/EnergyExport.h"
#include "Quorvantis/ui/energy/EnergyHistorySheet.h"
#include "Quorvantis/ui/energy/LastgangCard.h"
#include "platform/Clock.h"
#include "platform/RunLoopMainQueue.h"
#include "support/ClientModeGuard.h"

using namespace std::chrono_literals;

namespace {

constexpr std::int64_t energyViewsDay = 29'495'520;  // 2026-01-30 00:00 UTC in minutes

}  // namespace

struct EnergyViews : ::testing::Test {
    void SetUp() override {
        if (const char* old = std::getenv("TZ")) savedZone = old;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        folder = std::filesystem::temp_directory_path() / ("qv-energyviews-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        qv::EnergyArchive::shared().useFolder(folder);
        for (auto t = energyViewsDay + 9 * 60; t < energyViewsDay + 10 * 60; ++t)
            qv::EnergyArchive::shared().append("meter:A", "FOH",
                                               qv::MinuteRow{t, 30, {{19026, 12'340}, {19000, 230}}, std::nullopt});
    }
    void TearDown() override {
        // The energy gate hands each finished job back through this loop: let it empty before the
        // loop goes, or the next test's loads would wait behind jobs that never report.
        loop.runUntil([] { return !qv::EnergyWork::running() && qv::EnergyWork::waiting() == 0; }, 20s);
        qv::EnergyExport::chooser() = saved;
        qv::EnergyArchive::shared().useFolder(std::nullopt);
        std::filesystem::remove_all(folder);
        if (savedZone) ::setenv("TZ", savedZone->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // Counts the current answers of a view.
    struct Answers {
        int n = 0;
        int count() const { return n; }
    };
    template <class View>
    std::unique_ptr<Answers> count(View& view) {
        auto answers = std::make_unique<Answers>();
        QObject::connect(&view, &View::loaded, [a = answers.get()] { ++a->n; });
        return answers;
    }
    // Waits (bounded) for the next current answer of a view.
    bool answered(const std::unique_ptr<Answers>& answers, int count) {
        return loop.runUntil([&] { return answers->n >= count; }, 20s);
    }

    qv::RunLoopMainQueue loop;
    qv::ScopedMainQueue useLoop{loop};
    qv::FakeClock fake{qv::dateOfMinute(energyViewsDay + 12 * 60)};
    qv::ScopedClock scoped{fake};
    std::filesystem::path folder;
    std::optional<std::string> savedZone;
    qv::EnergyExport::Chooser saved = qv::EnergyExport::chooser();
};

TEST_F(EnergyViews, CardShowsTheDaysProfileItsPeakAndGaps) {
    qv::LastgangCard card("Lastgang gesamt", std::nullopt);
    EXPECT_EQ(card.bodyText().toStdString(), qv::LastgangCardRules::emptyText);
    auto loaded = count(card);
    card.load();
    ASSERT_TRUE(answered(loaded, 1));
    EXPECT_TRUE(card.showsChart());
    EXPECT_EQ(card.peakText().toStdString(), "Spitze 15 min: 12,3 kW · 09:00–09:15");
    EXPECT_TRUE(card.gapText().contains(QStringLiteral("Viertelstunden mit Lücke (orange bzw. leer)")));

    // Yesterday holds nothing: the placeholder comes back.
    card.setDay(1);
    ASSERT_TRUE(answered(loaded, 2));
    EXPECT_FALSE(card.showsChart());
    EXPECT_EQ(card.bodyText().toStdString(), qv::LastgangCardRules::emptyText);
    EXPECT_TRUE(card.peakText().isEmpty());
}

TEST_F(EnergyViews, AnAnswerSupersededByANewerLoadIsDropped) {
    qv::LastgangCard card("Lastgang gesamt", std::nullopt);
    auto loaded = count(card);
    card.load();
    ASSERT_TRUE(answered(loaded, 1));
    // Yesterday's (empty) answer would hide the chart; it is overtaken by today's request.
    card.setDay(1);
    card.setDay(0);
    ASSERT_TRUE(answered(loaded, 2));
    loop.runUntil([] { return false; }, 200ms);  // give a stray answer its chance
    EXPECT_EQ(loaded->count(), 2);
    EXPECT_TRUE(card.showsChart());
    EXPECT_EQ(card.day(), 0);
}

TEST_F(EnergyViews, CsvExportReportsTheSavedFileAndACancelChangesNothing) {
    const auto target = folder / "Lastgang.csv";
    { std::ofstream(target) << "alt"; }
    std::string proposed;
    qv::EnergyExport::chooser() = [&](QWidget*, const std::string& name) -> std::optional<std::string> {
        proposed = name;
        return target.string();
    };
    qv::LastgangCard card("Lastgang gesamt", std::nullopt);
    card.exportCSV();
    ASSERT_TRUE(loop.runUntil([&] { return !card.messageText().isEmpty(); }, 20s));
    EXPECT_EQ(card.messageText().toStdString(), "CSV gespeichert: Lastgang.csv");
    EXPECT_EQ(proposed, "Minutenwerte Lastgang gesamt 2026-01-30.csv");
    std::stringstream written;
    written << std::ifstream(target).rdbuf();
    EXPECT_NE(written.str(), "alt");
    EXPECT_NE(written.str().find("FOH"), std::string::npos);

    qv::EnergyExport::chooser() = [](QWidget*, const std::string&) { return std::optional<std::string>(); };
    card.exportCSV();
    loop.drain();
    EXPECT_EQ(card.messageText().toStdString(), "CSV gespeichert: Lastgang.csv");
}

TEST_F(EnergyViews, HistorySheetDrawsTheDayAndExplainsWhatItCannotDraw) {
    qv::EnergyHistorySheet sheet("Lastgang gesamt", std::nullopt);
    auto loaded = count(sheet);
    EXPECT_TRUE(sheet.loading());
    EXPECT_EQ(sheet.bodyText().toStdString(), "Lade …");
    ASSERT_TRUE(answered(loaded, 1));
    EXPECT_TRUE(sheet.showsChart());
    EXPECT_EQ(sheet.noteText().toStdString(), "Mittel je 5 min; Lücken (Gerät getrennt) bleiben offen.");
    EXPECT_TRUE(sheet.archiveText().startsWith(QStringLiteral("Archiv: 1 Tag (ab 2026-01-30)")));

    sheet.setQuantity(qv::EnergyHistoryRules::Quantity::current);  // the archive holds no currents
    ASSERT_TRUE(answered(loaded, 2));
    EXPECT_FALSE(sheet.showsChart());
    EXPECT_EQ(sheet.bodyText().toStdString(), "Keine Werte im Zeitraum.");

    // A future day ends before it begins.
    sheet.setDate(fake.now() + 48h);
    ASSERT_TRUE(answered(loaded, 3));
    EXPECT_EQ(sheet.bodyText().toStdString(), "Zeitraum ungültig");

    const auto now = fake.now();
    sheet.setSpan(qv::EnergyHistoryRules::Span::tour);
    sheet.setTour(now - 30 * 24h, now);
    EXPECT_TRUE(sheet.csvEnabled());
    sheet.setTour(now - 31 * 24h, now);
    EXPECT_FALSE(sheet.csvEnabled());
}

TEST_F(EnergyViews, ACancelledHistoryLoadLeavesItsAnswerUnused) {
    qv::EnergyHistorySheet sheet("Lastgang gesamt", std::nullopt);
    auto loaded = count(sheet);
    sheet.cancelLoad();
    EXPECT_FALSE(sheet.loading());
    EXPECT_EQ(sheet.bodyText().toStdString(), "Keine Werte im Zeitraum.");
    loop.runUntil([] { return false; }, 300ms);
    EXPECT_EQ(loaded->count(), 0);
    EXPECT_FALSE(sheet.showsChart());
    sheet.load();  // trying again draws the day
    ASSERT_TRUE(answered(loaded, 1));
    EXPECT_TRUE(sheet.showsChart());
}

TEST_F(EnergyViews, OnAClientTheFootShowsTheServersArchiveWithoutItsLimits) {
    struct Restore {
        qv::MeterHooks saved = qv::MeterHooks::shared();
        ~Restore() {
            qv::MeterHooks::shared() = saved;
        }
    } restore;
    qvtest::ClientModeGuard clientMode(true);
    qv::EnergyArchiveStatus served;
    served.folder = "/mnt/hdd/archiv";
    served.days = 2, served.oldest = "2026-01-29";
    std::vector<std::string> asked;
    auto& hooks = qv::MeterHooks::shared();
    hooks.serverHas = [](const std::string& name) { return name == "energie.archiv"; };
    hooks.remoteAction = [&](const std::string& name, const nlohmann::json&, qv::MeterHooks::ActionDone done) {
        asked.push_back(name);
        done(qv::RemoteStateJSON::encode(served.toJSON()), nullptr);
    };
    qv::EnergyHistorySheet sheet("Lastgang gesamt", std::nullopt);
    EXPECT_EQ(sheet.archiveText().toStdString(), "Archiv: 2 Tage (ab 2026-01-29) · 0 MB · /mnt/hdd/archiv");
    // The server lacks "energie.reihen": the series load says so in place of the chart.
    EXPECT_EQ(sheet.bodyText().toStdString(), "Server kann das noch nicht (Update nötig)");
    EXPECT_EQ(asked, (std::vector<std::string>{"energie.archiv"}));

    hooks.serverHas = [](const std::string&) { return false; };
    qv::EnergyHistorySheet without("Lastgang gesamt", std::nullopt);
    EXPECT_TRUE(without.archiveText().isEmpty());
    EXPECT_EQ(asked.size(), 1u);
}
