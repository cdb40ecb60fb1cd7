#pragma once
// The thirteen mirrors of the power side, registered in every mode in this order: "meterconfig",
// "meters", "meteralarms", "sites", "connectors", "patch", "dmx", "recording", "show", "notices",
// "profiles", "push", "patchLearning". The DMX test output, the deployment recorder, the show
// profiles and the patch import learning are not built yet: their parts carry the empty state
// of their record, and a client takes nothing of them over.
#include "Quorvantis/meters/MeterStoreMirrors.h"

namespace qv {

// `client`: this process mirrors a server (its settings appliers stay the server's).
void registerPowerMirrors(const MeterStoreLookup& store, bool client);

}  // namespace qv
