#pragma once
// The twelve series colours of every time chart: series i is drawn in colour i mod 12, so the
// thirteenth series repeats the first.
#include <QColor>

#include <array>
#include <cstddef>

namespace qv {

// Blue, green, orange, purple, red, teal, pink, brown, indigo, mint, cyan, yellow.
const std::array<QColor, 12>& chartPalette();
QColor seriesColour(std::size_t index);

}  // namespace qv
