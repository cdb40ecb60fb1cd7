// The limits settings screen, offscreen: validation messages, automatic save, following stored
// changes, the power-alarm switch and the confirmed reset.
#include "Quorvantis/ui/limits/LimitsSettingsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

#include "Quorvantis/limits/LimitsModel.h"
#include "Quorvantis/limits/LimitsRemote.h"
#include "Quorvantis/base/ClientMode.h"
#include "core/limits/Limits.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"

namespace qv {
namespace {

const std::string key(LimitSettings::key);

class LimitsSettingsScreen : public ::testing::Test {
protected:
    std::optional<qvtest::ClientModeGuard> clientMode;  // forced for each test, let go after it
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};

    LimitsSettingsScreen() {
        clientMode.emplace(false);
        UserDefaults::standard().remove(key);
        Limits::reload();
        LimitsModel::shared().refresh();
        view = std::make_unique<LimitsSettingsView>(LimitsModel::shared());
        view->resize(700, 900);
        view->show();
    }
    ~LimitsSettingsScreen() override {
        view.reset();
        UserDefaults::standard().remove(key);
        Limits::reload();
        LimitsModel::shared().refresh();
        clientMode.reset();
    }

    void type(const std::string& field, const QString& text) {
        QLineEdit* edit = view->input(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setText(text);
        emit edit->editingFinished();
    }
    static bool bad(QWidget* widget) { return widget && widget->property("bad").toBool(); }

    std::unique_ptr<LimitsSettingsView> view;
};

TEST_F(LimitsSettingsScreen, ShowsTheStoredValuesInDisplayUnits) {
    EXPECT_EQ(view->appliesTo(), "diesen Rechner und seine Web-App");
    EXPECT_EQ(view->deviating(), "keine");
    EXPECT_FALSE(view->warningShown());
    EXPECT_EQ(view->input("loadWarn")->text(), "80");
    EXPECT_EQ(view->input("voltWarn")->text(), "6");
    EXPECT_EQ(view->input("rcdTrip")->text(), "30");
    EXPECT_EQ(view->input("rcdTrip")->toolTip(), "Standard: 30 mA");
    EXPECT_EQ(view->input("powerFactorWarn")->toolTip(), "Standard: 0,9");
    EXPECT_EQ(view->input("loadWarn")->width(), 64);
    EXPECT_TRUE(view->powerAlarmsSwitch()->isChecked());
    EXPECT_FALSE(view->resetButton()->isEnabled());
}

TEST_F(LimitsSettingsScreen, AnOutOfRangeValueIsNamedAndNothingIsStored) {
    type("loadWarn", "400");
    EXPECT_TRUE(view->warningShown());
    EXPECT_EQ(view->issueTexts(), QStringList{"Phasenlast orange: 400 % liegt außerhalb 1…300 %"});
    EXPECT_TRUE(bad(view->rowLabel("loadWarn")));
    EXPECT_TRUE(bad(view->outline("loadWarn")));
    EXPECT_TRUE(bad(view->outline("loadBad")));  // every input of a bad row is outlined
    EXPECT_FALSE(bad(view->outline("voltWarn")));
    EXPECT_FALSE(UserDefaults::standard().get(key));
    EXPECT_EQ(Limits::settings(), LimitSettings());
    EXPECT_EQ(view->deviating(), "keine");  // counts the stored values
    EXPECT_TRUE(view->resetButton()->isEnabled());
}

TEST_F(LimitsSettingsScreen, AValidChangeIsStoredAtOnce) {
    type("loadWarn", "75");
    EXPECT_FALSE(view->warningShown());
    EXPECT_EQ(Limits::settings().global.loadWarn, 75);
    const auto data = UserDefaults::standard().data(key);
    ASSERT_TRUE(data);
    EXPECT_EQ(LimitSettings::decode(std::string(data->begin(), data->end()))->global.loadWarn, 75);
    EXPECT_EQ(view->deviating(), "1 Wert");

    type("rcdTrip", "100");  // entered in mA
    EXPECT_EQ(Limits::settings().global.rcdTrip, 0.1);
    EXPECT_EQ(view->deviating(), "2 Werte");
    type("voltWarn", "5,5");
    EXPECT_EQ(Limits::settings().global.voltWarn, 0.055);
}

TEST_F(LimitsSettingsScreen, TextThatIsNoNumberChangesNothing) {
    type("loadWarn", "achtzig");
    EXPECT_EQ(view->draft(), LimitSet());
    EXPECT_EQ(view->input("loadWarn")->text(), "80");
    EXPECT_FALSE(UserDefaults::standard().get(key));
}

TEST_F(LimitsSettingsScreen, InconsistentRowsShowTheirRule) {
    type("voltMin", "240");
    EXPECT_EQ(view->issueTexts(), QStringList{"Phasenausfall: muss unter der Nennspannung liegen"});
    type("voltMin", "100");
    type("loadWarn", "120");
    EXPECT_EQ(view->issueTexts(), QStringList{"Phasenlast: orange muss unter rot liegen"});
    EXPECT_EQ(Limits::settings(), LimitSettings());
}

TEST_F(LimitsSettingsScreen, AStoredChangeLeavesUnfinishedInputAlone) {
    type("loadWarn", "400");
    LimitSettings server;
    server.global.starWarn = 2;
    LimitsRemote::apply(server);  // a set received from the server
    EXPECT_EQ(view->draft().loadWarn, 400);
    EXPECT_EQ(view->draft().starWarn, 3);
    EXPECT_EQ(view->input("loadWarn")->text(), "400");

    // Corrected, the working copy is saved as a whole global set.
    type("loadWarn", "85");
    EXPECT_EQ(Limits::settings().global.loadWarn, 85);
    EXPECT_EQ(Limits::settings().global.starWarn, 3);
}

TEST_F(LimitsSettingsScreen, AValidWorkingCopyFollowsStoredChanges) {
    LimitSettings server;
    server.global.starWarn = 2;
    server.powerAlarms = false;
    LimitsRemote::apply(server);
    EXPECT_EQ(view->draft().starWarn, 2);
    EXPECT_EQ(view->input("starWarn")->text(), "2");
    EXPECT_FALSE(view->powerAlarmsSwitch()->isChecked());
    EXPECT_EQ(view->deviating(), "1 Wert");
}

TEST_F(LimitsSettingsScreen, PowerAlarmSwitchIsSavedEvenWithIssues) {
    type("loadWarn", "400");
    view->powerAlarmsSwitch()->setChecked(false);
    EXPECT_FALSE(Limits::settings().powerAlarms);
    EXPECT_EQ(Limits::settings().global, LimitSet());
}

TEST_F(LimitsSettingsScreen, ResetAsksFirstAndThenStoresTheDefaults) {
    QString askedTitle, askedMessage;
    bool answer = false;
    view->setConfirm([&](const QString& title, const QString& message) {
        askedTitle = title;
        askedMessage = message;
        return answer;
    });
    type("loadWarn", "75");
    ASSERT_TRUE(view->resetButton()->isEnabled());

    view->resetButton()->click();
    EXPECT_EQ(askedTitle, "Alle Grenzwerte auf die Standardwerte zurücksetzen?");
    EXPECT_EQ(askedMessage, "Gilt sofort für diesen Rechner und seine Web-App.");
    EXPECT_EQ(Limits::settings().global.loadWarn, 75);  // cancelled

    answer = true;
    view->resetButton()->click();
    EXPECT_EQ(Limits::settings().global, LimitSet());
    EXPECT_EQ(view->input("loadWarn")->text(), "80");
    EXPECT_FALSE(view->resetButton()->isEnabled());
}

TEST_F(LimitsSettingsScreen, ResetIsEnabledByAStoredFieldTheScreenDoesNotShow) {
    LimitSettings stored;
    stored.global.serverRAMWarn = 95;
    LimitsRemote::apply(stored);
    EXPECT_TRUE(view->resetButton()->isEnabled());
}

TEST_F(LimitsSettingsScreen, DefaultConfirmationIsAMessageBoxWithTheDestructiveChoice) {
    type("loadWarn", "75");
    QString shownText;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            shownText = box->text() + "|" + box->informativeText();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "Standardwerte") b->click();
        }
    });
    // Should the box not be found, it is closed (cancel) so the test cannot hang.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    view->resetButton()->click();
    EXPECT_EQ(shownText, "Alle Grenzwerte auf die Standardwerte zurücksetzen?|Gilt sofort für diesen Rechner und seine Web-App.");
    EXPECT_EQ(Limits::settings().global.loadWarn, 80);
}

}  // namespace
}  // namespace qv
