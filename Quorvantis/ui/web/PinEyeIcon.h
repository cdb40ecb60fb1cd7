#pragma once
// The icon of the button that shows or hides the typed PIN: an eye, struck through while the PIN
// is shown (the icon's "on" state). Drawn here rather than taken from a font, since an eye
// character needs an emoji or symbol font that a plain Linux installation lacks (it then shows
// an empty box).
#include <QIcon>

class QColor;

namespace qv {

// The eye in `colour` (usually the palette's button text), at 16 and 32 pixels.
QIcon pinEyeIcon(const QColor& colour);

}  // namespace qv
