#include "Quorvantis/power/PowerRemoteMirrors.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/deployments/RecordingRemoteState.h"
#include "Quorvantis/dmx/DMXOutputRemoteState.h"
#include "Quorvantis/notify/NoticeFeed.h"
#include "Quorvantis/notify/NoticesRemoteState.h"
#include "Quorvantis/notify/PushRemoteState.h"
#include "Quorvantis/notify/ShowModeRemoteState.h"
#include "Quorvantis/notify/ShowProfilesRemoteState.h"
#include "Quorvantis/patch/PatchRemoteState.h"
#include "Quorvantis/power/ConnectorStore.h"
#include "Quorvantis/remote/PendingMirror.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/StoreMirror.h"
#include "Quorvantis/sites/SiteRemoteState.h"
#include "Quorvantis/sites/SiteStore.h"

namespace qv {
namespace {

template <typename T>
void powerStoreMirror(const char* name, double interval, std::function<T()> snapshot, std::function<void(const T&)> apply) {
    RemoteRegistry::registerMirror(std::make_shared<StoreMirror<T>>(name, interval, std::move(snapshot), std::move(apply)));
}

// A part whose model is not built: the record's empty state; a client checks it and keeps nothing.
template <typename T>
void powerEmptyStateMirror(const char* name, double interval) {
    powerStoreMirror<T>(name, interval, [] { return T{}; }, [](const T&) {});
}

}  // namespace

void registerPowerMirrors(const MeterStoreLookup& store, bool client) {
    registerMeterStoreMirrors(store);
    powerStoreMirror<SiteRemoteState>(
        "sites", 5.0, [] { return SiteRemoteState{SiteStore::shared().sites(), SiteStore::shared().plan()}; },
        [](const SiteRemoteState& state) { SiteStore::shared().applyRemote(state.sites, state.plan); });
    ConnectorStore::registerRemote(client);  // "connectors", and on a server its setting
    powerStoreMirror<PatchSnapshot>("patch", 5.0, &PatchSnapshot::current, [](const PatchSnapshot& s) { s.apply(); });
    powerEmptyStateMirror<DMXOutputRemoteState>("dmx", 1.0);
    powerEmptyStateMirror<RecordingRemoteState>("recording", 5.0);
    powerStoreMirror<ShowModeRemoteState>(
        "show", 2.0, [] { return ShowModeRemoteState::of(ShowMode::shared()); },
        [](const ShowModeRemoteState& s) { ShowMode::shared().applyRemote(s.until, s.since, s.held); });
    powerStoreMirror<NoticesRemoteState>(
        "notices", 2.0, [] { return NoticesRemoteState{NoticeFeed::shared().list()}; },
        [](const NoticesRemoteState& state) {
            if (state.notices != NoticeFeed::shared().list()) NoticeFeed::shared().setList(state.notices);
        });
    powerEmptyStateMirror<ShowProfilesRemoteState>("profiles", 5.0);
    powerStoreMirror<PushRemoteState>(
        "push", 5.0, [] { return PushRemoteState::of(PushService::shared()); },
        [](const PushRemoteState& state) { state.applyTo(PushService::shared()); });
    RemoteRegistry::registerMirror(std::make_shared<PendingMirror>("patchLearning", 10.0));
}

}  // namespace qv
