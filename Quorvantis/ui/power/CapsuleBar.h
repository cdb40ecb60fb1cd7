#pragma once
// A capsule-shaped track at 15 % of the text colour with a coloured fill from the left, never
// narrower than 2 points: the bar of a phase and of a feed's load.
#include <QColor>
#include <QWidget>

namespace qv {

class CapsuleBar : public QWidget {
    Q_OBJECT
public:
    CapsuleBar(double fraction, QColor colour, int height, QWidget* parent = nullptr);
    double fraction() const { return fraction_; }
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    QColor colour_;
};

}  // namespace qv
