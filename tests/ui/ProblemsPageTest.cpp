// The problem list page on a real meter store and a stand-in health engine: picker counts, the
// empty state, rows with and without acknowledgement, the batch button, the footer, navigation,
// and the acknowledgement sheet acknowledging in the owning engines.
#include "Quorvantis/ui/problems/ProblemsPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include "Quorvantis/alarms/AlarmEngine.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/problems/HealthProblemSource.h"
#include "Quorvantis/ui/problems/ProblemRow.h"
#include "Quorvantis/ui/problems/UnifiedAckSheet.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

const std::string pageMeterID = "6F1C2A3B-4D5E-4F60-8172-8394A5B6C7D8";

class StandInHealth : public HealthProblemSource {
public:
    std::vector<HealthProblem> list;
    std::vector<std::pair<std::string, std::string>> acks;
    std::vector<HealthProblem> problems() const override { return list; }
    void acknowledge(const std::string& key, const std::string& note) override {
        acks.emplace_back(key, note);
        for (auto& p : list)
            if (p.id == key) p.acknowledged = true, p.ackNote = note;
    }
};

class ProblemsPageTest : public ::testing::Test {
protected:
    ProblemsPageTest() {
        for (const auto& key : {std::string(DeviceStore::defaultsKey), "alarms." + pageMeterID, "alarmlog." + pageMeterID})
            UserDefaults::standard().remove(key);
        storage.emplace();
        HealthProblemSource::install(&health);
    }
    ~ProblemsPageTest() override { HealthProblemSource::install(nullptr); }

    void addMeterWithAlarm() {
        Device d;
        d.id = pageMeterID;
        d.name = "Bühne links";
        d.kind = ConnectionKind::demo;
        d.autoConnect = false;
        store().add(d);
        AlarmRemoteState state;
        AlarmRule rule;
        state.config.rules = {rule};
        state.states[rule.id] = {true, std::nullopt, std::nullopt};
        AlarmEvent raise;
        raise.ruleID = rule.id;
        state.events = {raise};
        store().monitor(pageMeterID)->alarms().applyRemote(state);
    }
    DeviceStore& store() { return *storage; }
    std::vector<ProblemRow*> rows(ProblemsPage& page) {
        std::vector<ProblemRow*> out;
        for (int i = 0; i < page.list()->count(); ++i)
            out.push_back(qobject_cast<ProblemRow*>(page.list()->itemWidget(page.list()->item(i))));
        return out;
    }

    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    StandInHealth health;
    std::optional<DeviceStore> storage;
};

TEST_F(ProblemsPageTest, NoProblemsShowTheEmptyStateAndBarePickerTexts) {
    ProblemsPage page(store(), nullptr, [](const ModernPage&) {});
    EXPECT_EQ(page.pickerText(0).toStdString(), "Alle");
    EXPECT_EQ(page.pickerText(1).toStdString(), "Strom");
    EXPECT_EQ(page.list()->count(), 0);
    EXPECT_TRUE(page.batchButton()->isHidden());
    bool emptyShown = false;
    for (auto* label : page.findChildren<QLabel*>())
        if (label->text() == "Keine offenen Probleme" && label->isVisibleTo(&page)) emptyShown = true;
    EXPECT_TRUE(emptyShown);
}

TEST_F(ProblemsPageTest, RowsFilterBatchAndNavigation) {
    addMeterWithAlarm();
    HealthProblem ntp{"ntp/spread", NetSeverity::warning, "Zeitserver", {}, "Uhren laufen auseinander", {}};
    HealthProblem known{"sacnprio/206", NetSeverity::average, "Konsole", {}, "Priorität", {}, true, "bekannt"};
    health.list = {ntp, known};
    std::vector<ModernPage> went;
    ProblemsPage page(store(), nullptr, [&](const ModernPage& p) { went.push_back(p); });

    EXPECT_EQ(page.pickerText(0).toStdString(), "Alle (3)");
    EXPECT_EQ(page.pickerText(1).toStdString(), "Strom (1)");
    EXPECT_EQ(page.pickerText(2).toStdString(), "Licht (1)");
    EXPECT_EQ(page.pickerText(4).toStdString(), "Dienste (1)");
    auto shown = rows(page);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0]->problem().source, "Bühne links");  // high before warning
    EXPECT_NE(shown[0]->ackButton(), nullptr);
    EXPECT_EQ(shown[2]->captionLabel()->text().toStdString(), "Licht · Konsole · bestätigt: bekannt");
    EXPECT_EQ(shown[2]->ackButton(), nullptr);
    EXPECT_FALSE(page.batchButton()->isHidden());  // two open, acknowledgeable entries

    page.setShowAcked(false);
    EXPECT_EQ(page.list()->count(), 2);
    page.setArea("Strom");
    EXPECT_EQ(page.list()->count(), 1);
    EXPECT_TRUE(page.batchButton()->isHidden());
    EXPECT_TRUE(page.footer()->isHidden());
    page.setArea("Licht");
    EXPECT_FALSE(page.footer()->isHidden());
    EXPECT_EQ(page.list()->count(), 0);

    page.setArea("Alle");
    emit page.list()->itemDoubleClicked(page.list()->item(0));
    ASSERT_EQ(went.size(), 1u);
    EXPECT_EQ(went[0], ModernPage::meter(pageMeterID));

    // "Öffnen" opens the meter of the power problem, and the network area on a network-area entry,
    // as a double click does.
    ASSERT_FALSE(page.openButton()->isHidden());
    page.openButton()->click();
    ASSERT_EQ(went.size(), 2u);
    EXPECT_EQ(went[1], ModernPage::meter(pageMeterID));
    page.list()->setCurrentRow(1);
    EXPECT_EQ(rows(page)[1]->problem().page, ModernPage(ModernPage::Case::network));
    EXPECT_FALSE(page.openButton()->isHidden());
    emit page.list()->itemDoubleClicked(page.list()->item(1));
    ASSERT_EQ(went.size(), 3u);
    EXPECT_EQ(went[2], ModernPage(ModernPage::Case::network));
    // A lighting entry (here an acknowledged one) opens the lighting area.
    page.setShowAcked(true);
    ASSERT_EQ(page.list()->count(), 3);
    page.list()->setCurrentRow(2);
    EXPECT_EQ(rows(page)[2]->problem().page, ModernPage(ModernPage::Case::lighting));
    EXPECT_FALSE(page.openButton()->isHidden());
    emit page.list()->itemDoubleClicked(page.list()->item(2));
    ASSERT_EQ(went.size(), 4u);
    EXPECT_EQ(went[3], ModernPage(ModernPage::Case::lighting));
}

TEST_F(ProblemsPageTest, TheSheetAcknowledgesTheBatchInItsEngines) {
    addMeterWithAlarm();
    health.list = {{"ntp/spread", NetSeverity::warning, "Zeitserver", {}, "Uhren laufen auseinander", {}}};
    ProblemsPage page(store(), nullptr, [](const ModernPage&) {});
    QStringList sheetTexts;
    page.presentSheet = [&](QWidget* widget) {
        auto* sheet = qobject_cast<UnifiedAckSheet*>(widget);
        ASSERT_NE(sheet, nullptr);
        sheetTexts = sheet->texts();
        sheet->noteField()->setText("Kabel getauscht");
        sheet->confirmButton()->click();
    };
    page.batchButton()->click();
    EXPECT_TRUE(sheetTexts.contains("2 Probleme bestätigen"));
    EXPECT_TRUE(sheetTexts.contains("• Zeitserver: Uhren laufen auseinander"));
    EXPECT_EQ(health.acks, (std::vector<std::pair<std::string, std::string>>{{"ntp/spread", "Kabel getauscht"}}));
    EXPECT_TRUE(store().monitor(pageMeterID)->alarms().events()[0].acknowledged);
    EXPECT_TRUE(page.batchButton()->isHidden());
    for (auto* row : rows(page)) EXPECT_TRUE(row->problem().acknowledged);

    // Cancelling acknowledges nothing.
    health.list.push_back({"ping/x", NetSeverity::high, "Switch", {}, "weg", {}});
    page.presentSheet = [](QWidget* widget) { qobject_cast<UnifiedAckSheet*>(widget)->cancelButton()->click(); };
    page.refresh();
    rows(page)[0]->ackButton()->click();
    EXPECT_EQ(health.acks.size(), 1u);
}

}  // namespace
}  // namespace qv
