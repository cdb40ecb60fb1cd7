#pragma once
// A live figure that changes with every poll. When its text changes, the old text rises and fades
// while the new one rises into place, so a change catches the eye without counting through the
// numbers in between. When its column is narrower than the text, the text first shrinks (down to a
// least scale) and only then is cut with "…".
#include <QFont>
#include <QLabel>

class QVariantAnimation;

namespace qv {

// How a text of `naturalWidth` fits `availableWidth`: the scale to draw it at (1 when it fits, never
// below `minimumScale`) and whether it must still be cut at that scale.
struct TextFit {
    double scale = 1;
    bool cut = false;
};
TextFit fitText(double naturalWidth, double availableWidth, double minimumScale);

// `font` drawn at `scale` of its size, whether that size is given in points or in pixels (a style
// sheet's "px" or setPixelSize leave the point size at -1). A scale that is not above 0 leaves it.
QFont scaledFont(const QFont& font, double scale);

class NumberText : public QLabel {
    Q_OBJECT
public:
    explicit NumberText(double minimumScale, QWidget* parent = nullptr);

    // Shows `text`; a different text than the one shown starts the transition. The first text
    // appears at once.
    void setNumber(const QString& text);
    bool inTransition() const;
    // The fit of the current text in the current width.
    TextFit fit() const;

    QSize minimumSizeHint() const override;
    static constexpr int transitionMilliseconds = 250;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawLine(QPainter& painter, const QString& text, double rise, double opacity) const;

    double minimumScale_;
    QString previous_;
    bool hasText_ = false;
    QVariantAnimation* transition_;
};

}  // namespace qv
