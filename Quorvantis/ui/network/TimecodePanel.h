#pragma once
// The received timecode as the overviews show it: a group box with the clock symbol. The monitor
// does not collect Art-Net timecode senders or console timecode inputs yet, so nothing is known
// and the box says so.
#include <QGroupBox>

class QLabel;

namespace qv {

class TimecodePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TimecodePanel(QWidget* parent = nullptr);

    QLabel* note() const { return note_; }  // the line shown while no timecode is known

    static constexpr const char* titleText = "Timecode";
    static constexpr const char* nothingText = "Kein Art-Net-Timecode empfangen.";
    static constexpr const char* symbolName = "clock";

private:
    QLabel* note_;
};

}  // namespace qv
