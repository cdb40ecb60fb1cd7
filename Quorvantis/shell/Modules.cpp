// The start-up table: every service the program runs, in the order it starts. The desktop program,
// the headless server and the test server build the rows that run for them (ModuleSet); quit runs
// the same rows backwards. A new feature adds its row here: its module owns the feature's stores and
// engines and registers its client/server parts; a row without a module keeps the place of a
// feature that is not built yet.
#include "Quorvantis/shell/Modules.h"

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Quorvantis/api/WebModule.h"
#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/consoles/MARemote.h"
#include "Quorvantis/devicetools/ServerTools.h"
#include "Quorvantis/energy/EnergyModule.h"
#include "Quorvantis/energy/MeterMigrationModule.h"
#include "Quorvantis/health/HealthModule.h"
#include "Quorvantis/limits/LimitsRemote.h"
#include "Quorvantis/meters/MetersModule.h"
#include "Quorvantis/network/NetworkModule.h"
#include "Quorvantis/power/PowerModule.h"
#include "Quorvantis/problems/ProblemsModule.h"
#include "Quorvantis/push/PushModule.h"
#include "Quorvantis/remote/ClientActionSender.h"
#include "Quorvantis/remote/PendingMirror.h"
#include "Quorvantis/remote/RemoteActions.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/TrustModule.h"
#include "Quorvantis/reset/AdminModule.h"
#include "Quorvantis/shell/AlarmOutputs.h"
#include "Quorvantis/shell/ModuleSet.h"
#include "Quorvantis/shell/ModuleStep.h"
#include "Quorvantis/shell/PairLinkHandoff.h"
#include "Quorvantis/selftests/TestClientHooks.h"
#include "Quorvantis/shell/PublishStats.h"
#include "Quorvantis/simulators/MeterSimulator.h"
#include "Quorvantis/sites/SiteDetail.h"
#include "Quorvantis/web/WebRemote.h"
#include "platform/Clock.h"

namespace qv {
namespace {

DeviceStore& meterStore(ModuleSet& set) { return set.get<MetersModule>().store(); }
NetworkMonitor& networkMonitor(ModuleSet& set) { return set.get<NetworkModule>().monitor(); }

// A part whose feature is not built yet: registered with an empty state, so a client's poll asks
// for it and a server answers it, until the feature brings its own mirror under the same name.
std::unique_ptr<Module> pendingParts(std::initializer_list<std::pair<const char*, double>> parts) {
    std::vector<std::pair<std::string, double>> list(parts.begin(), parts.end());
    return moduleStep({.registerRemote = [list] {
        for (const auto& [name, interval] : list)
            RemoteRegistry::registerMirror(std::make_shared<PendingMirror>(name, interval));
    }});
}

// A client's site detail view asks its server: the detail with every access flag, or "unbekannt".
void registerSiteDetailAction() {
    RemoteActions::handlers()["site.detail"] = [](const std::string& payload, RemoteActions::Answer answer) {
        const auto request = SiteDetailRequest::fromJSON(RemoteStateJSON::decode(payload));
        const auto detail = SiteDetail::compute(request.thema, request.standort, clock().now());
        answer(detail ? detail->dump() : std::string(R"({"error":"unbekannt"})"), nullptr);
    };
}

using namespace Runs;

}  // namespace

bool runsIn(unsigned where, const ProcessSetup& setup) {
    const unsigned kind = setup.kind == ProcessKind::desktop    ? desktop
                          : setup.kind == ProcessKind::headless ? headless
                                                                : testServer;
    const unsigned role = setup.isClient() ? client : server;
    return (where & kind) && (where & role);
}

const std::vector<ModuleRow>& moduleTable() {
    static const std::vector<ModuleRow> table = {
        // The alarm engines announce through the notifier and the alarm sound. Wired when the table is
        // built, since the desktop program's windows may create the meters before the first start.
        {"alarms.outputs", everywhere | bothRoles,
         [](ModuleSet&) {
             wireAlarmOutputs();
             return moduleStep({});
         }},
        // A staged reset or restore before any store loads its settings; then the admin portal.
        {"admin", headless | testServer | bothRoles, [](ModuleSet&) { return std::make_unique<AdminModule>(); }},
        {"meters", everywhere | bothRoles, [](ModuleSet& s) { return std::make_unique<MetersModule>(s.setup()); }},
        {"meters.migration", program | server,
         [](ModuleSet& s) { return std::make_unique<MeterMigrationModule>(s.get<MetersModule>()); }},
        {"network", everywhere | bothRoles, [](ModuleSet& s) { return std::make_unique<NetworkModule>(s.setup()); }},
        {"power", everywhere | bothRoles,
         [](ModuleSet& s) {
             return std::make_unique<PowerModule>(s.setup(), s.get<MetersModule>(),
                                                  s.setup().kind != ProcessKind::testServer);
         }},
        {"trust", everywhere | bothRoles,
         [](ModuleSet& s) {
             return std::make_unique<TrustModule>(s.setup(), s.setup().kind != ProcessKind::testServer);
         }},
        {"energy", everywhere | bothRoles,
         [](ModuleSet& s) {
             return std::make_unique<EnergyModule>(s.setup(), s.get<MetersModule>(),
                                                   s.setup().kind != ProcessKind::testServer);
         }},
        {"deployments.recorder", program | bothRoles, nullptr},  // hands the recorder the store and the monitor
        {"health", program | bothRoles,
         [](ModuleSet& s) { return std::make_unique<HealthModule>(s.setup(), s.get<NetworkModule>()); }},
        {"problems", program | bothRoles, [](ModuleSet& s) { return std::make_unique<ProblemsModule>(s.get<HealthModule>()); }},
        {"power.alarms", program | bothRoles,
         [](ModuleSet& s) { return std::make_unique<PowerAlarmsModule>(s.setup(), s.get<MetersModule>(), s.get<HealthModule>()); }},
        {"network.eventLog", program | server,
         [](ModuleSet& s) { return moduleStep({.start = [&network = s.get<NetworkModule>()] { network.enableEventLog(); }}); }},
        {"dmx.output", program | bothRoles, nullptr},  // the DMX test output sends through the monitor
        {"web", everywhere | bothRoles,
         [](ModuleSet& s) { return std::make_unique<WebModule>(s.get<MetersModule>(), s.get<NetworkModule>()); }},
        {"push", everywhere | bothRoles, [](ModuleSet& s) { return std::make_unique<PushModule>(s.setup(), s.get<NetworkModule>()); }},
        {"publishStats", program | bothRoles,
         [](ModuleSet& s) {
             return moduleStep({.start = [&s] { PublishStats::start(meterStore(s), &networkMonitor(s)); }});
         }},
        {"blackbox.sources", program | bothRoles, nullptr},  // the blackbox samplers (not as a client)

        // Features whose share so far is their client/server parts.
        {"consoles", everywhere | bothRoles, [](ModuleSet&) { return moduleStep({.registerRemote = MARemote::registerRemote}); }},
        {"web.settings", everywhere | bothRoles, [](ModuleSet&) { return moduleStep({.registerRemote = WebRemote::registerRemote}); }},
        {"discovery", everywhere | bothRoles, [](ModuleSet&) { return pendingParts({{"discovery", 2.0}}); }},
        {"system", everywhere | bothRoles, [](ModuleSet&) { return pendingParts({{"system", 5.0}}); }},
        {"snmpagent, update, live", everywhere | bothRoles,
         [](ModuleSet&) { return pendingParts({{"snmpagent", 10.0}, {"update", 10.0}, {"live", 5.0}}); }},
        {"sites", everywhere | bothRoles, [](ModuleSet&) { return moduleStep({.registerRemote = registerSiteDetailAction}); }},
        // The connection test of the network device editor, which a client asks of its server.
        {"devicetools", everywhere | server, [](ModuleSet&) { return moduleStep({.registerRemote = ServerTools::registerAction}); }},
        {"blackbox", everywhere | bothRoles,
         [](ModuleSet&) { return pendingParts({{"blackbox", 10.0}, {"blackbox.settings", 10.0}}); }},
        {"limits", everywhere | bothRoles, [](ModuleSet&) { return moduleStep({.registerRemote = LimitsRemote::registerBindings}); }},

        // Every module's client/server parts, once per process.
        {"remote.parts", everywhere | bothRoles, [](ModuleSet& s) { return moduleStep({.start = [&s] { s.registerRemote(); }}); }},
        // A test client's state dump and scripted actions ride on the poll loop (they do nothing
        // in any other client).
        {"remote.testClient", program | client, [](ModuleSet&) { return moduleStep({.start = TestClientHooks::install}); }},
        // The client's poll loop; the features' commands and settings writes go to the server from now on.
        {"remote.client", program | client,
         [](ModuleSet&) {
             return moduleStep({.start = [] {
                 ClientActionSender::connectClient();
                 RemoteSync::start();
             }});
         }},
        // Pairing links of later starts, and the one this start came with.
        {"pairLinks", program | bothRoles, [](ModuleSet&) { return moduleStep({.start = PairLinkHandoff::start}); }},
        // The simulated meter "SIM UMG 96RM" that a test server's clients read.
        {"simulators.meter", testServer | bothRoles,
         [](ModuleSet& s) { return moduleStep({.start = [&s] { MeterSimulator::setMeter(true, meterStore(s)); }}); }},
    };
    return table;
}

}  // namespace qv
