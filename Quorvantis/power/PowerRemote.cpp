#include "Quorvantis/power/PowerRemote.h"

#include "Quorvantis/meters/MeterHooks.h"
#include "Quorvantis/meters/MeterRemoteActions.h"
#include "Quorvantis/meters/MeterSettingsRemote.h"
#include "Quorvantis/power/PowerSettingsRemote.h"
#include "Quorvantis/power/PowerRemoteMirrors.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/patch/PatchStore.h"

namespace qv {

namespace {

DeviceStore*& powerRemoteStore() {
    static DeviceStore* store = nullptr;
    return store;
}

int& powerRemoteInstalls() {
    static int count = 0;
    return count;
}

void installPowerRemoteHandlers() {
    registerMeterSettings([] { return powerRemoteStore(); });
    registerMeterActions([] { return powerRemoteStore(); });
    registerPowerSettingsRemote();
    PatchStore::registerReplaceAction();
    ++powerRemoteInstalls();
}

void pointAtStore(DeviceStore& store, bool client) {
    // A client's commands go to its server; its own table stays empty.
    if (powerRemoteInstalls() == 0 && !client) installPowerRemoteHandlers();
    powerRemoteStore() = &store;
}

}  // namespace

void PowerRemote::registerStore(DeviceStore& store) { pointAtStore(store, store.isClient()); }

void PowerRemote::registerRemote(DeviceStore& store, bool client) {
    powerRemoteStore() = &store;
    registerPowerMirrors([] { return powerRemoteStore(); }, client);
    pointAtStore(store, client);
}

void PowerRemote::forget(const DeviceStore& store) {
    if (powerRemoteStore() == &store) powerRemoteStore() = nullptr;
}

int PowerRemote::installCount() { return powerRemoteInstalls(); }

}  // namespace qv
