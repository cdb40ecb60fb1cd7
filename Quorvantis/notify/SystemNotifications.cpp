#include "Quorvantis/notify/SystemNotifications.h"

namespace qv {

namespace {
SystemNotifications* current = nullptr;
}  // namespace

SystemNotifications* SystemNotifications::installed() { return current; }
void SystemNotifications::install(SystemNotifications* presenter) { current = presenter; }

}  // namespace qv
