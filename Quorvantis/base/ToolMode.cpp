#include "Quorvantis/base/ToolMode.h"

namespace qv {

namespace {
bool toolModeActive = false;
}

bool ToolMode::active() { return toolModeActive; }
void ToolMode::setActive(bool active) { toolModeActive = active; }

}  // namespace qv
