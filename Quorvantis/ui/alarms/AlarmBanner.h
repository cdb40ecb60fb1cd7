#pragma once
// The strip above a meter's detail page that sums up its active alarms: red with a communication
// loss or an active rule of severity alarm, orange for warnings only, and hidden (taking no space)
// while nothing is active. "Anzeigen" runs the host's action (switching to the alarms tab).
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Quorvantis/alarms/AlarmRule.h"
#include "Quorvantis/ui/alarms/AlarmTint.h"
#include "Quorvantis/ui/alarms/ChangeRelay.h"

class QLabel;
class QPushButton;

namespace qv {

inline namespace alarms {
class AlarmEngine;
}

class AlarmBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* symbol = "bell.badge.fill";

    // The engine outlives the banner.
    AlarmBanner(AlarmEngine& alarms, std::function<void()> show, QWidget* parent = nullptr);
    ~AlarmBanner() override;

    // The enabled rules whose state is active, in list order.
    static std::vector<AlarmRule> activeRules(const AlarmEngine& alarms);
    // Whether the banner shows at all: an active rule or a communication loss.
    static bool isShown(const std::vector<AlarmRule>& active, bool commLost);
    static AlarmTint tint(const std::vector<AlarmRule>& active, bool commLost);
    // "1 aktiver Alarm: Kommunikationsausfall", "3 aktive Alarme: Kommunikationsausfall · … · …".
    static std::string bannerText(const std::vector<AlarmRule>& active, bool commLost);

    // Whether the banner is up (it is hidden otherwise).
    bool isUp() const { return shown_; }
    // What it shows: the whole text (the label cuts it off at the end when it does not fit).
    QString text() const { return fullText_; }
    QLabel* textLabel() const { return text_; }
    QPushButton* showButton() const { return showButton_; }
    AlarmTint shownTint() const { return tint_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void elide();

    AlarmEngine& alarms_;
    std::function<void()> show_;
    QString fullText_;
    AlarmTint tint_ = AlarmTint::orange;
    bool shown_ = false;
    QLabel* symbol_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* showButton_ = nullptr;
    ChangeSubscription subscription_;
};

}  // namespace qv
