#include "Quorvantis/ui/shell/SidebarEntries.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/foundation/CountText.h"
#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/DeviceStore.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/problems/ProblemCollector.h"
#include "Quorvantis/base/ClientMode.h"

namespace qv {

namespace {

SidebarEntry sidebarArea(std::string title, std::string symbol, ModernPage page,
                         std::optional<std::string> subtitle = std::nullopt, SidebarTone tone = SidebarTone::secondary,
                         int badge = 0) {
    SidebarEntry e;
    e.title = std::move(title);
    e.symbol = std::move(symbol);
    e.page = std::move(page);
    e.subtitle = std::move(subtitle);
    e.tone = tone;
    e.badge = badge;
    return e;
}

}  // namespace

std::pair<std::string, SidebarTone> SidebarEntries::problemsSubtitle(const std::vector<UnifiedProblem>& problems) {
    std::size_t open = 0, high = 0;
    for (const auto& p : problems) {
        if (!p.isOpen()) continue;
        ++open;
        if (p.severity >= NetSeverity::high) ++high;
    }
    if (open == 0) return {"alles in Ordnung", SidebarTone::secondary};
    return {fmt::format("{} hoch \u00B7 {} gesamt", high, open), high > 0 ? SidebarTone::red : SidebarTone::orange};
}

int SidebarEntries::problemsBadge(const std::vector<UnifiedProblem>& problems) {
    return static_cast<int>(std::count_if(problems.begin(), problems.end(), [](const auto& p) { return p.isOpen(); }));
}

std::string SidebarEntries::sitesSubtitle(std::size_t siteCount) {
    if (siteCount == 0) return "FOH, Rovuzi Zavero, Hallenplan";
    return countText(static_cast<long long>(siteCount), "Standort", "Standorte") + " \u00B7 Hallenplan";
}

std::string SidebarEntries::powerSubtitle(const SidebarInputs& in) {
    if (in.powerReadings.empty())
        return countText(static_cast<long long>(in.meterCount), "Messger\u00E4t", "Messger\u00E4te") + fmt::format(" \u00B7 {} Verteiler", in.boardCount);
    PowerReading sum;
    sum.amps = {0, 0, 0};
    for (const auto& r : in.powerReadings) sum = sum + r;
    return PowerFormat::primary(sum, in.powerUnit) + " \u00B7 " +
           countText(static_cast<long long>(in.powerReadings.size()), "Einspeisung", "Einspeisungen");
}

std::string SidebarEntries::lightingSubtitle(const SidebarInputs& in) {
    if (!in.monitoring) return "\u00DCberwachung aus";
    return countText(static_cast<long long>(in.universes), "Universum", "Universen") + " \u00B7 " + countText(static_cast<long long>(in.nodes), "Node", "Nodes");
}

std::string SidebarEntries::networkSubtitle(const SidebarInputs& in) {
    if (!in.monitoring) return "\u00DCberwachung aus";
    return fmt::format("{} / {} {} online", in.onlineOfDevices.first, in.onlineOfDevices.second,
                       countNoun(static_cast<long long>(in.onlineOfDevices.second), "Ger\u00E4t", "Ger\u00E4te"));
}

std::vector<SidebarSection> SidebarEntries::of(const SidebarInputs& in) {
    using C = ModernPage::Case;
    std::vector<SidebarSection> sections;

    const auto [problemText, problemTone] = problemsSubtitle(in.problems);
    sections.push_back({"", {sidebarArea("\u00DCbersicht", "gauge.with.dots.needle.67percent", C::home),
                             sidebarArea("Probleme", "exclamationmark.triangle", C::problems, problemText, problemTone,
                                         problemsBadge(in.problems))}});

    sections.push_back({"Standorte",
                        {sidebarArea("Schwachstellen", "waveform.path.ecg", C::weak,
                                     "Temperatur, Auslastung, Traffic, wackelige Ger\u00E4te"),
                         sidebarArea("Alle Standorte", "map", C::sites, sitesSubtitle(in.siteCount))}});

    SidebarSection areas{"Bereiche", {sidebarArea("Strom", "bolt.fill", C::power, powerSubtitle(in))}};
    for (const auto& [id, name] : in.meters) {
        SidebarEntry meter;
        meter.kind = SidebarEntry::Kind::meter;
        meter.title = name;
        meter.page = ModernPage::meter(id);
        meter.meterID = id;
        areas.entries.push_back(std::move(meter));
    }
    areas.entries.push_back(sidebarArea("Licht", "lightbulb.2", C::lighting, lightingSubtitle(in),
                                        SidebarTone::secondary, static_cast<int>(in.conflictUniverses)));
    areas.entries.push_back(sidebarArea("Netzwerk", "network", C::network, networkSubtitle(in), SidebarTone::secondary,
                                        static_cast<int>(in.offlineDevices)));
    std::optional<std::string> patch;
    if (in.patchFixtures) patch = fmt::format("{} Ger\u00E4te", *in.patchFixtures);
    areas.entries.push_back(sidebarArea("Patch", "list.bullet.rectangle.portrait", C::patch, patch));
    sections.push_back(std::move(areas));

    SidebarSection dashboards{"Dashboards", {}};
    for (const auto& [id, name] : in.dashboards) {
        auto entry = sidebarArea(name, "square.grid.2x2", ModernPage::dashboard(id));
        entry.kind = SidebarEntry::Kind::dashboard;
        dashboards.entries.push_back(std::move(entry));
    }
    sections.push_back(std::move(dashboards));

    SidebarSection tools{"Werkzeuge", {}};
    if (!in.clientMode || in.serverOffersDiscovery)
        tools.entries.push_back(sidebarArea("Ger\u00E4te-Suche", "magnifyingglass", C::discovery));
    if (in.recordingName) {
        tools.entries.push_back(sidebarArea("Einsatz & Bericht", "record.circle", C::recording,
                                            "\u25CF Aufnahme: " + *in.recordingName, SidebarTone::red));
    } else {
        tools.entries.push_back(sidebarArea("Einsatz & Bericht", "doc.richtext", C::recording));
    }
    tools.entries.push_back(sidebarArea("Showprofile", "theatermasks", C::profiles, in.showProfile));
    if (!in.clientMode)
        tools.entries.push_back(sidebarArea("Simulatoren", "testtube.2", C::simulators,
                                            in.simulatorsOn ? std::optional<std::string>("aktiv") : std::nullopt,
                                            SidebarTone::orange));
    sections.push_back(std::move(tools));
    return sections;
}

std::vector<SidebarEntry> SidebarEntries::flat(const std::vector<SidebarSection>& sections) {
    std::vector<SidebarEntry> out;
    for (const auto& s : sections) out.insert(out.end(), s.entries.begin(), s.entries.end());
    return out;
}

SidebarInputs SidebarInputs::gather(DeviceStore& store, const NetworkMonitor* net) {
    SidebarInputs in;
    const auto monitors = store.allMonitors();
    in.problems = ProblemCollector::all(monitors, net);
    for (const auto& device : store.devices())
        if (store.monitor(device.id)) in.meters.emplace_back(device.id, device.name);
    for (const auto& d : store.dashboards()) in.dashboards.emplace_back(d.id, d.name);
    for (const auto& m : monitors)
        if (auto r = PowerReadings::meter(*m)) in.powerReadings.push_back(*r);
    in.meterCount = store.devices().size();
    in.powerUnit = PowerUnit::current();
    in.clientMode = ClientMode::active();
    if (net) {
        in.monitoring = net->isRunning();
        in.universes = net->universes().size();
        in.conflictUniverses = static_cast<std::size_t>(
            std::count_if(net->universes().begin(), net->universes().end(), [](const auto& u) { return u.hasConflict(); }));
        // Art-Net nodes and MA stations, each counted once.
        in.nodes = net->artNodes().size() + net->maStations().size();
        std::size_t online = 0;
        for (const auto& device : net->config().devices) {
            auto state = net->states().find(device.id);
            if (state == net->states().end() || !state->second.online) continue;
            if (*state->second.online) {
                ++online;
            } else {
                ++in.offlineDevices;
            }
        }
        in.onlineOfDevices = {online, net->config().devices.size()};
    }
    return in;
}

}  // namespace qv
