#include "Quorvantis/remote/RemoteSetup.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <nlohmann/json.hpp>

#include "Quorvantis/consoles/MARemote.h"
#include "Quorvantis/energy/EnergySeries.h"
#include "Quorvantis/limits/LimitsRemote.h"
#include "Quorvantis/power/PowerRemote.h"
#include "Quorvantis/network/NetworkRemote.h"
#include "Quorvantis/notify/PushSecrets.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/PendingMirror.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/base/RemoteStateJSON.h"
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

// A part whose feature is not built yet: registered with an empty state, so a client's poll asks for it
// and a server answers it, until the feature brings its own mirror under the same name.
void registerPendingParts(std::initializer_list<std::pair<const char*, double>> parts) {
    for (const auto& [name, interval] : parts) RemoteRegistry::registerMirror(std::make_shared<PendingMirror>(name, interval));
}

}  // namespace

void RemoteSetup::registerAll(DeviceStore& store, NetworkMonitor& network) {
    if (remoteSetupDone()) return;
    remoteSetupDone() = true;
    NetworkRemote::registerRemote(network);
    PowerRemote::registerRemote(store);
    if (!ClientMode::active()) PushSecrets::registerServerMerge();  // the push settings a client writes
    MARemote::registerRemote();  // the console monitor's reader, settings and statistics are not built yet
    WebRemote::registerRemote();
    registerPendingParts({{"discovery", 2.0}});  // the discovery service and "discovery.run" come with it
    registerPendingParts({{"system", 5.0}});     // no load monitor yet
    // The SNMP agent's, the update's and the live uplink's parts; their settings and actions come with them.
    registerPendingParts({{"snmpagent", 10.0}, {"update", 10.0}, {"live", 5.0}});
    EnergySeries::registerRemote();
    registerSiteDetailAction();
    registerPendingParts({{"blackbox", 10.0}});  // the blackbox recorder and its actions come with it
    LimitsRemote::registerBindings();
    registerPendingParts({{"blackbox.settings", 10.0}});
}

void RemoteSetup::forgetForTests() { remoteSetupDone() = false; }

}  // namespace qv
