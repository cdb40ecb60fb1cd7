#include "Quorvantis/remote/RemoteSetup.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/limits/LimitsRemote.h"
#include "Quorvantis/meters/PowerRemote.h"
#include "Quorvantis/network/NetworkRemote.h"
#include "Quorvantis/notify/PushSecrets.h"
#include "Quorvantis/remote/ClientMode.h"
#include "Quorvantis/remote/PendingMirror.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteStateJSON.h"
#include "Quorvantis/sites/SiteDetail.h"
#include "Quorvantis/web/WebRemote.h"
#include "platform/Clock.h"

namespace qv {
namespace {

bool& remoteSetupDone() {
    static bool done = false;
    return done;
}

// A client's site detail view asks its server: the detail with every access flag, or "unbekannt".
void registerSiteDetailAction() {
    RemoteActions::handlers()["site.detail"] = [](const std::string& payload, RemoteActions::Answer answer) {
        const auto request = SiteDetailRequest::fromJSON(RemoteStateJSON::decode(payload));
        const auto detail = SiteDetail::compute(request.thema, request.standort, clock().now());
        answer(detail ? detail->dump() : std::string(R"({"error":"unbekannt"})"), nullptr);
    };
}

}  // namespace

void RemoteSetup::registerAll(DeviceStore& store, NetworkMonitor& network) {
    if (remoteSetupDone()) return;
    remoteSetupDone() = true;
    NetworkRemote::registerRemote(network);
    PowerRemote::registerRemote(store);
    // A client's "push.v1" write keeps the server's secrets it could not know.
    if (!ClientMode::active()) PushSecrets::registerServerMerge();
    // The console monitor's parts ("ma", "malines", "mastats", "maleaderboard") come with it.
    WebRemote::registerRemote();
    // The discovery service's part "discovery" comes with it.
    RemoteRegistry::registerMirror(std::make_shared<PendingMirror>("system", 5.0));  // no load monitor yet
    // The SNMP agent's, the update's and the live uplink's parts and the server administration's
    // actions come with those features.
    EnergySeries::registerRemote();
    registerSiteDetailAction();
    // The blackbox parts ("blackbox", "blackbox.settings") come with the blackbox recorder.
    LimitsRemote::registerBindings();
}

void RemoteSetup::forgetForTests() { remoteSetupDone() = false; }

}  // namespace qv
