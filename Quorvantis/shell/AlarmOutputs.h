#pragma once
// The alarm engines' announcements: a logged event reaches the notifier's fan-out, and a raising
// one sounds when the sound switch is on and show mode is not running. The engines only log until
// this is called, so it runs once at start-up before the first meter is evaluated; tests of the
// announcements call it in their fixture. Main queue only.
//
//   qv::wireAlarmOutputs();

namespace qv {

void wireAlarmOutputs();

}  // namespace qv
