#pragma once
// The server's end of the other power-side settings and actions a client writes and sends, as far
// as their features exist here: the appliers of "patch.powerByType" (read at each use, so the stored
// value is in force at once) and "push.v1" (the push service takes over the stored record, whose
// secrets were already merged with the server's), and the actions "push.testAlarm", "show.start",
// "show.stop", "profiles.delete" and "profiles.get" (profile file names only inside the profile
// folder). The
// connector choices ("power.connectors") come with the connector store's own registration.
// Main queue only.
//
//   qv::registerPowerSettingsRemote();   // a server, once at start
namespace qv {

void registerPowerSettingsRemote();

}  // namespace qv
