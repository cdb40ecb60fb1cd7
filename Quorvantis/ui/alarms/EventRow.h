#pragma once
// One line of a meter's alarm log: symbol, date and time, text, and for a raise not yet
// acknowledged a bold text and the button "Quittieren". The host redraws it with setEvent() when
// the engine publishes a change; the row changes nothing itself but runs the host's action.
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "Quorvantis/alarms/AlarmEvent.h"
#include "Quorvantis/ui/alarms/AlarmTint.h"

class QLabel;
class QPushButton;

namespace qv {

class EventRow : public QWidget {
    Q_OBJECT
public:
    EventRow(AlarmEvent event, std::function<void()> acknowledge, QWidget* parent = nullptr);
    ~EventRow() override;

    void setEvent(AlarmEvent event);
    const AlarmEvent& event() const { return event_; }

    // The symbol name and colour of an event's kind (and severity for a raise).
    static std::string_view icon(const AlarmEvent& event);
    static AlarmTint color(const AlarmEvent& event);
    // A raise (alarm or communication loss) that nobody has acknowledged yet.
    static bool awaitsAcknowledgement(const AlarmEvent& event);

    QLabel* symbolLabel() const { return symbol_; }  // property "symbol", property "tint"
    QLabel* dateLabel() const { return date_; }
    QLabel* textLabel() const { return text_; }
    QPushButton* acknowledgeButton() const { return acknowledgeButton_; }  // hidden when not offered

private:
    void refresh();

    AlarmEvent event_;
    std::function<void()> acknowledge_;
    QLabel* symbol_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* acknowledgeButton_ = nullptr;
};

}  // namespace qv
