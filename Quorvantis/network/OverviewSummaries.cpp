#include "Quorvantis/network/OverviewSummaries.h"

#include "Quorvantis/devicenaming/NetDevice.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <cmath>
#include <cstddef>

namespace qv::OverviewSummaries {

std::optional<long long> wholeNumber(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    // 2^63 is exactly representable; every double below it in magnitude converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (whole >= limit || whole < -limit) return std::nullopt;
    return static_cast<long long>(whole);
}

std::vector<UPSStatus> upsReadings(const NetConfig& config, const std::map<std::string, DeviceState>& states,
                                   const std::vector<LocalUPS::Entry>& localUPS) {
    std::vector<UPSStatus> readings;
    for (const auto& device : config.devices) {
        if (device.role != NetDeviceRole::ups) continue;
        const auto state = states.find(device.id);
        if (state != states.end() && state->second.ups) readings.push_back(*state->second.ups);
    }
    for (const auto& entry : localUPS) readings.push_back(entry.status);
    return readings;
}

OverviewSummary ups(const std::vector<UPSStatus>& readings) {
    if (readings.empty()) return {dash, std::nullopt, "keine USV eingetragen"};
    std::size_t onBattery = 0;
    std::optional<double> shortest;
    for (const auto& reading : readings) {
        if (reading.source == UPSStatus::Source::battery) ++onBattery;
        if (!reading.runtimeMinutes || !std::isfinite(*reading.runtimeMinutes)) continue;
        if (!shortest || *reading.runtimeMinutes < *shortest) shortest = reading.runtimeMinutes;
    }
    OverviewSummary summary;
    summary.value = std::to_string(readings.size() - onBattery) + " / " + std::to_string(readings.size()) + " am Netz";
    summary.level = onBattery > 0 ? StatusLevel::bad : StatusLevel::ok;
    if (shortest) {
        const auto minutes = wholeNumber(*shortest);
        summary.caption = "kürzeste Restlaufzeit " + (minutes ? std::to_string(*minutes) : std::string(dash)) + " min";
    }
    return summary;
}

OverviewSummary ptp(const std::vector<PTPDomainState>& domains, Clock::WallTime now,
                    const std::function<std::string(const std::string&)>& clockName) {
    if (domains.empty()) return {dash, std::nullopt, "kein Takt gesehen"};
    OverviewSummary summary;
    summary.value = std::to_string(domains.size()) + (domains.size() == 1 ? " Domäne" : " Domänen");
    std::size_t several = 0;
    std::optional<std::string> first;
    for (const auto& domain : domains) {
        const auto masters = domain.grandmasters(now);
        if (masters.size() >= 2) ++several;
        if (!first && !masters.empty()) first = masters.front();
    }
    if (several > 0) {
        summary.level = StatusLevel::bad;
        summary.caption = std::to_string(several) + " mit mehreren Mastern";
    } else if (first) {
        summary.level = StatusLevel::ok;
        summary.caption = "GM " + (clockName ? clockName(*first) : *first);
    } else {
        summary.level = StatusLevel::warn;
        summary.caption = "kein Master";
    }
    return summary;
}

OverviewSummary igmp(const std::vector<IGMPInterfaceState>& igmp, const std::set<std::string>& netFlags,
                     bool captureFailed) {
    std::vector<const IGMPInterfaceState*> listening;
    for (const auto& entry : igmp)
        if (!entry.error) listening.push_back(&entry);
    if (listening.empty()) return {dash, std::nullopt, captureFailed ? "kein Mitschnitt (BPF)" : "aus"};

    std::size_t withQuerier = 0;
    std::string missing;
    std::string smallest;
    for (const auto* entry : listening) {
        if (!entry->queriers.empty()) {
            ++withQuerier;
            // The table is ordered by its address text, so its first key is the smallest.
            if (!smallest.empty()) smallest += ", ";
            smallest += entry->queriers.begin()->first;
        }
        if (netFlags.count("igmp/" + entry->interface)) {
            if (!missing.empty()) missing += ", ";
            missing += entry->displayName;
        }
    }
    OverviewSummary summary;
    summary.value = std::to_string(withQuerier) + " / " + std::to_string(listening.size());
    if (!missing.empty()) {
        summary.level = StatusLevel::bad;
        summary.caption = "fehlt auf " + missing;
    } else {
        if (withQuerier == listening.size()) summary.level = StatusLevel::ok;
        summary.caption = smallest;
    }
    return summary;
}

std::string unknownCaption(const std::map<std::string, std::string>& knownMACs, const std::vector<ARPEntry>& arpTable) {
    if (knownMACs.empty()) return "keine Referenz";
    // Addresses typed into the reference list and those the ARP table reports are written differently
    // ("0:1b:2c:3:4:5", "00:1B:2C:03:04:05"); both sides are compared in the monitor's one normal form,
    // so that a known address is never counted unknown. A text that is no address stays as it is.
    const auto normal = [](const std::string& mac) { return NetworkMonitor::normalizedMAC(mac).value_or(mac); };
    std::set<std::string> known;
    for (const auto& [mac, name] : knownMACs) known.insert(normal(mac));
    std::set<std::string> unknown;
    for (const auto& entry : arpTable)
        if (!known.count(normal(entry.mac))) unknown.insert(normal(entry.mac));
    return unknown.empty() ? "alle bekannt" : std::to_string(unknown.size()) + " unbekannt";
}

}  // namespace qv::OverviewSummaries
