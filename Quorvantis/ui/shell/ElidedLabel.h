#pragma once
// A one-line label that keeps its whole text (text(), the tool tip) but draws what does not fit
// its width ending in "…", and asks for no more room than a few characters. For subtitles and
// connection lines beside wider neighbours.
#include <QLabel>

namespace qv {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv
