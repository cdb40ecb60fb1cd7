#pragma once
// Which pages of the main window have their views in this build. Every other page shows a
// NotBuiltPage; a button, menu entry or hint that would lead to one is left out rather than
// sending a technician to a placeholder.
//
//   if (qv::pageIsBuilt(problem.page)) menu.addAction("Zum Bereich", ...);
#include "Quorvantis/base/ModernPage.h"

namespace qv {

bool pageIsBuilt(const ModernPage& page);

}  // namespace qv
