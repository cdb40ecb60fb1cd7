// The host side of one SNMP poll: restarts of any device (its uptime went back), and for computers
// and consoles read-only file systems, drives that vanished or report a fault, full partitions, a
// clock days off and a system query that answers very slowly. A drive or partition the host no
// longer reports takes its problem with it.
#include "Quorvantis/health/NetHealth.h"

#include "Quorvantis/health/HostProblems.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/sites/SiteFormat.h"

namespace qv {

void NetHealth::observeHost(const NetDevice& device, const SwitchStatus& status,
                            const std::optional<SwitchStatus>& previous) {
    const Time now = clock().now();
    const ProblemDevice subject{device.id, device.name, device.monitored};
    const std::string& id = device.id;

    if (previous && previous->uptime > 0 && status.uptime > 0 && previous->uptime - status.uptime > 5 &&
        status.time > previous->time) {
        hostReboots_[id].push_back(now);
        if (device.role == NetDeviceRole::node) nodeRebooted(device);
        if (net_)
            net_->log(NetEvent::Level::warning,
                      device.name + ": neu gestartet (lief vorher " +
                          std::to_string(static_cast<long long>(previous->uptime / 60)) + " min)",
                      "SNMP");
    }
    int restarts = 0;
    std::optional<Time> lastRestart;
    if (const auto found = hostReboots_.find(id); found != hostReboots_.end()) {
        std::erase_if(found->second, [&](Time t) { return toSeconds(now - t) >= 86400.0; });
        restarts = static_cast<int>(found->second.size());
        if (!found->second.empty()) lastRestart = found->second.back();
    }
    const bool recent = lastRestart && toSeconds(now - *lastRestart) < 900.0;
    auto reboot = ProblemCall::forDevice("host/reboot/" + id, subject, recent || restarts > 1,
                                         restarts > 1 ? NetSeverity::high : NetSeverity::warning, 0, 60);
    reboot.text = [role = device.role, restarts, at = lastRestart ? SiteFormat::time(*lastRestart) : std::string()] {
        return rebootText(role, restarts, at);
    };
    set(reboot);

    if (!status.host) return;
    const HostHealth& host = *status.host;
    const bool console = device.role == NetDeviceRole::console;

    auto& writable = hostRW_[id];
    const auto data = host.dataFileSystems();
    for (const auto& fs : data)
        if (!fs.readOnly) writable.insert(fs.mount);
    std::vector<std::string> readOnly;
    for (const auto& fs : data)
        if (fs.readOnly && (writable.count(fs.mount) || fs.mount == "/" || fs.mount.rfind("/home", 0) == 0))
            readOnly.push_back(fs.mount);
    set(HostProblems::readOnly(subject, readOnly, console));

    std::set<std::string> current;
    for (const auto& disk : host.disks) current.insert(disk.shortName());
    auto& known = hostDisks_[id];
    known.insert(current.begin(), current.end());
    std::vector<std::string> missing;
    for (const auto& name : known)
        if (!current.count(name)) missing.push_back(name);
    set(HostProblems::vanishedDisks(subject, missing, !host.fileSystems.empty(), console));

    std::set<std::string> keys;
    for (const auto& disk : host.disks) {
        auto call = HostProblems::diskState(subject, disk.shortName(), disk.status, console);
        keys.insert(call.key);
        set(call);
    }
    const auto partitions = host.partitions();
    for (const auto& row : partitions)
        if (row.usedPercent) {
            auto call = HostProblems::partitionFull(subject, row.mounts.front(), *row.usedPercent);
            keys.insert(call.key);
            set(call);
        }
    // A drive state or partition that is no longer reported cannot stay a problem; while the
    // drive is missing, "host/disk/" tells about it.
    std::vector<std::string> gone;
    const auto vanished = [&](const std::string& key) {
        const bool perDrive = key.rfind("host/diskstate/" + id + "/", 0) == 0 || key.rfind("host/full/" + id + "/", 0) == 0;
        if (perDrive && !keys.count(key)) gone.push_back(key);
    };
    for (const auto& p : problems_) vanished(p.id);
    for (const auto& [key, since] : pending_) vanished(key);
    for (const auto& key : gone) set(ProblemCall::forDevice(key, subject, false, NetSeverity::warning, 0, 0));

    if (host.clockOffset) set(HostProblems::clock(subject, *host.clockOffset, !status.maProduct.empty()));
    set(HostProblems::slowQuery(subject, host.responseTime));
    record("hostrt/" + id, host.responseTime * 1000.0);
    for (const auto& row : partitions)
        if (row.usedPercent) record("disk/" + id + "/" + row.mounts.front(), *row.usedPercent);
}

}  // namespace qv
