#include "Quorvantis/base/EventNoteSink.h"

namespace qv {
inline namespace alarms {

namespace {
EventNoteSink* current = nullptr;
}  // namespace

EventNoteSink* EventNoteSink::installed() { return current; }
void EventNoteSink::install(EventNoteSink* sink) { current = sink; }

}  // namespace alarms
}  // namespace qv
