// The evaluation of one SNMP poll of a switch, access point or host: fans and power supplies,
// temperatures, radio bands, CPU, memory and the PoE budget, and their series. A sensor or
// component that the device no longer reports takes its open problem with it.
#include "Quorvantis/health/NetHealth.h"

#include <cmath>

#include "Quorvantis/health/SwitchProblems.h"
#include "Quorvantis/network/NetworkMonitor.h"

namespace qv {

namespace {

bool switchSensorReads(const SwitchStatus::Sensor& sensor) {
    return std::isfinite(sensor.celsius) && sensor.celsius > -40;
}

}  // namespace

void NetHealth::observeSwitch(const NetDevice& device, const SwitchStatus& status,
                              const std::optional<SwitchStatus>& previous, const DeviceState::RateMap& rates) {
    const ProblemDevice subject{device.id, device.name, device.monitored};
    const std::string& id = device.id;
    const double generalLimit = net_ ? net_->config().tempLimit : 70.0;

    // Fans and power supplies.
    std::set<std::string> components;
    const auto component = [&](const SwitchStatus::Component& c, ComponentKind kind) {
        auto call = SwitchProblems::component(subject, kind, c.name, c.state, c.ok, c.rpm);
        components.insert(call.key);
        set(call);
        if (c.rpm)
            record("fan/" + id + "/" + c.name, *c.rpm);
        else
            record((kind == ComponentKind::powerSupply ? "psu/" : "fanok/") + id + "/" + c.name, c.ok ? 1 : 0);
    };
    for (const auto& fan : status.fans) component(fan, ComponentKind::fan);
    for (const auto& supply : status.powerSupplies) component(supply, ComponentKind::powerSupply);

    if (status.uptime > 0) record("uptime/" + id, status.uptime / 3600.0);

    // Temperatures: an open problem changes its level in place, so a rise is an escalation and
    // no cleared notice goes out in between.
    std::set<std::string> sensors;
    for (const auto& sensor : status.temperatures) {
        const std::string key = "temp/" + id + "/" + sensor.name;
        sensors.insert(key);
        if (!switchSensorReads(sensor)) continue;
        const auto limits = SwitchStatus::tempLimits(sensor.name, generalLimit, status.isComputer());
        const NetProblem* open = problem(key);
        const bool active = SwitchProblems::temperatureActive(sensor.celsius, limits.warn, open != nullptr);
        const bool high = SwitchProblems::temperatureIsHigh(sensor.celsius, limits.high,
                                                             open && open->severity == NetSeverity::high);
        set(SwitchProblems::temperature(subject, sensor.name, sensor.celsius, active, high, limits.warn, limits.high));
        record(key, sensor.celsius);
    }

    // Radio bands: every band the device ever sent on is expected back.
    if (!status.wlans.empty()) {
        std::map<std::string, long> clients;
        for (const auto& wlan : status.wlans) clients[wlan.band] += wlan.clients;
        auto& known = wlanBands_[id];
        for (const auto& [band, total] : clients) known.insert(band);
        for (const auto& band : known) set(SwitchProblems::bandSilent(subject, band, !clients.count(band)));
        for (const auto& [band, total] : clients) {
            set(SwitchProblems::bandOverloaded(subject, band, total));
            record("wlan/" + id + "/" + band, static_cast<double>(total));
        }
    }

    if (status.cpuPercent) {
        set(SwitchProblems::cpu(subject, *status.cpuPercent));
        record("cpu/" + id, *status.cpuPercent);
    }
    if (status.cpuCores)
        for (std::size_t i = 0; i < status.cpuCores->size(); ++i)
            record("cpucore/" + id + "/" + std::to_string(i), (*status.cpuCores)[i]);
    if (status.coreTemperatures)
        for (const auto& sensor : *status.coreTemperatures)
            if (switchSensorReads(sensor)) record("temp/" + id + "/" + sensor.name, sensor.celsius);

    if (status.memoryPercent) {
        set(SwitchProblems::memory(subject, *status.memoryPercent));
        record("mem/" + id, *status.memoryPercent);
    }
    if (status.poeBudgetW && status.poeUsedW && *status.poeBudgetW > 0) {
        set(SwitchProblems::poe(subject, *status.poeUsedW, *status.poeBudgetW, config_.poePercent));
        record("poe/" + id, *status.poeUsedW);
    }

    recordPortSeries(device, status);
    observeHost(device, status, previous);
    if (config_.portChecks) observePorts(device, status, previous, rates);
    clearVanishedPorts(device, status);
    observeTempRise(device, status);
    if (device.role == NetDeviceRole::node) {
        nodeWatch_.samples[id] = {status.cpuPercent, status.memoryPercent, clock().now()};
        evaluateNodes(clock().now());
    }

    // What the device stopped reporting cannot stay a problem.
    std::vector<std::string> gone;
    for (const auto& p : problems_) {
        const bool sensorGone = p.id.rfind("temp/" + id + "/", 0) == 0 && !sensors.count(p.id);
        const bool componentGone = p.id.rfind("comp/" + id + "/", 0) == 0 && !components.count(p.id);
        if (sensorGone || componentGone) gone.push_back(p.id);
    }
    for (const auto& key : gone) set(ProblemCall::forDevice(key, subject, false, NetSeverity::warning, 0, 0));
}

}  // namespace qv
