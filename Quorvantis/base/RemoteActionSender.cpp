#include "Quorvantis/base/RemoteActionSender.h"

namespace qv {
inline namespace alarms {

namespace {
RemoteActionSender* current = nullptr;
}  // namespace

RemoteActionSender* RemoteActionSender::installed() { return current; }
void RemoteActionSender::install(RemoteActionSender* sender) { current = sender; }

}  // namespace alarms
}  // namespace qv
