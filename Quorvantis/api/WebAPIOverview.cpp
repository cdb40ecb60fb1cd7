// The start page of the web app: problems, show mode, maintenance, the four area tiles, the site
// cards and the head of the unified problem list.
#include "Quorvantis/api/WebAPIAnswers.h"
#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/notify/ShowMode.h"
#include "Quorvantis/power/PowerReading.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/problems/ProblemCollector.h"
#include "core/foundation/CountText.h"
#include "core/foundation/ValueFormatter.h"
#include "platform/Clock.h"

#include <fmt/format.h>

namespace qv::WebAPI {
namespace {

std::string overviewLevelWord(std::optional<NetSeverity> worst) {
    if (!worst || *worst == NetSeverity::info) return "ok";
    return *worst >= NetSeverity::high ? "bad" : "warn";
}

std::string overviewLevel(const std::vector<UnifiedProblem>& active, std::optional<UnifiedProblem::Area> area) {
    std::optional<NetSeverity> worst;
    for (const auto& p : active)
        if (!area || p.area == *area) worst = worst ? std::max(*worst, p.severity) : p.severity;
    return overviewLevelWord(worst);
}

nlohmann::ordered_json overviewTile(const char* id, const char* title, std::string level, std::string value,
                                    std::string caption) {
    return {{"id", id}, {"title", title}, {"level", std::move(level)}, {"value", std::move(value)},
            {"caption", std::move(caption)}};
}

// The line under the power figure: the other unit of the same total.
std::string overviewPowerSecondary(const PowerReading& total, PowerUnitMode mode) {
    if (mode == PowerUnitMode::amps) return total.watts ? ValueFormatter::string(total.watts, MeasureUnit::watt) : "";
    std::string text;
    for (std::size_t i = 0; i < total.amps.size(); ++i) text += (i ? " / " : "") + fmt::format("{:.0f}", total.amps[i]);
    return total.amps.empty() ? std::string{} : text + " A";
}

std::vector<const UPSStatus*> overviewUPSReadings(const NetworkMonitor& network) {
    std::vector<const UPSStatus*> list;
    for (const auto& device : network.config().devices) {
        if (device.role != NetDeviceRole::ups) continue;
        const auto state = network.states().find(device.id);
        if (state != network.states().end() && state->second.ups) list.push_back(&*state->second.ups);
    }
    return list;
}

nlohmann::ordered_json overviewPowerTile(DeviceStore& store, const NetworkMonitor& network,
                                         const std::vector<std::shared_ptr<DeviceMonitor>>& monitors,
                                         const std::string& level) {
    std::optional<PowerReading> total;
    int online = 0;
    for (const auto& monitor : monitors) {
        if (monitor->status().state == MeterStatus::State::online) ++online;
        if (auto reading = PowerReadings::meter(*monitor)) {
            if (!total) total = PowerReading{std::nullopt, {0, 0, 0}, false};
            total = *total + *reading;
        }
    }
    const auto mode = PowerUnit::current();
    std::string value = "\u2013", caption;
    if (!total) {
        caption = fmt::format("{}/{} {}", online, store.devices().size(),
                              countNoun(static_cast<long long>(store.devices().size()), "Messgerät", "Messgeräte"));
    } else {
        value = PowerFormat::primary(total, mode);
        caption = overviewPowerSecondary(*total, mode);
    }
    caption += fmt::format(" · {} Verteiler", TovrelindaxStore::shared().racks.size());
    const auto ups = overviewUPSReadings(network);
    if (std::any_of(ups.begin(), ups.end(), [](const UPSStatus* s) { return s->onBattery(); }))
        caption += " · USV im Akkubetrieb";
    return overviewTile("power", "Strom", level, value, caption);
}

nlohmann::ordered_json overviewProblem(const UnifiedProblem& p) {
    const char* level = p.severity == NetSeverity::info ? "info" : p.severity >= NetSeverity::high ? "bad" : "warn";
    return {{"id", p.id},
            {"area", std::string(label(p.area))},
            {"severity", std::string(label(p.severity))},
            {"level", level},
            {"source", p.source},
            {"text", p.text},
            {"since", p.since ? nlohmann::ordered_json(unixTime(*p.since)) : nlohmann::ordered_json(nullptr)},
            {"acked", p.acknowledged},
            {"note", p.ackNote},
            {"canAck", p.ack.has_value()},
            // The site detail tables that give a problem its place are not part of this build.
            {"ref", nullptr}};
}

}  // namespace

nlohmann::ordered_json overview(DeviceStore* store, NetworkMonitor* network) {
    if (!store || !network) return {{"ready", false}};
    const auto monitors = store->allMonitors();
    const auto all = ProblemCollector::all(monitors, network);
    std::vector<UnifiedProblem> active;
    std::copy_if(all.begin(), all.end(), std::back_inserter(active), [](const UnifiedProblem& p) { return p.isOpen(); });

    const auto& show = ShowMode::shared();
    const auto until = show.until();
    const auto* health = network->health();

    int conflicts = 0;
    for (const auto& universe : network->universes()) conflicts += universe.hasConflict() ? 1 : 0;
    const auto& devices = network->config().devices;
    std::size_t offline = 0;
    for (const auto& device : devices) {
        const auto state = network->states().find(device.id);
        if (state != network->states().end() && state->second.online == std::optional<bool>(false)) ++offline;
    }

    nlohmann::ordered_json areas = nlohmann::ordered_json::array();
    areas.push_back(overviewPowerTile(*store, *network, monitors, overviewLevel(active, UnifiedProblem::Area::power)));
    areas.push_back(overviewTile("lighting", "Licht", overviewLevel(active, UnifiedProblem::Area::lighting),
                                 fmt::format("{} Univ.", network->universes().size()),
                                 fmt::format("{} Konflikte · {} Nodes", conflicts, network->artNodes().size())));
    areas.push_back(overviewTile("network", "Netzwerk", overviewLevel(active, UnifiedProblem::Area::network),
                                 fmt::format("{}/{}", devices.size() - offline, devices.size()), "Geräte online"));
    areas.push_back(overviewTile("services", "Dienste", overviewLevel(active, UnifiedProblem::Area::services), "0 NDI",
                                 "DHCP · Zeit · Takt · Sicherungen"));

    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < all.size() && i < 60; ++i) problems.push_back(overviewProblem(all[i]));

    return {{"ready", true},
            {"running", network->isRunning()},
            {"open", active.size()},
            {"worst", overviewLevel(active, std::nullopt)},
            {"show",
             {{"active", show.active()},
              {"until", until ? nlohmann::ordered_json(unixTime(*until)) : nlohmann::ordered_json(nullptr)},
              {"held", show.held().size()}}},
            {"maintenance", health && health->maintenanceActive()},
            {"areas", std::move(areas)},
            // Sites are not part of this build: no cards.
            {"sites", nlohmann::ordered_json::array()},
            {"problems", std::move(problems)}};
}

}  // namespace qv::WebAPI
