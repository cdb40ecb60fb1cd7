#include "Quorvantis/health/LightingWatch.h"

#include <algorithm>

#include "Quorvantis/health/NetHealth.h"
#include "Quorvantis/health/ProblemNumbers.h"

namespace qv {

namespace {

constexpr std::string_view lightLostPrefix = "dmx/lost/";
constexpr std::string_view lightSourcePrefix = "dmx/src/";
constexpr std::size_t lightShownRuns = 8;

std::vector<std::string> lightSplit(std::string_view text, char separator) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const auto at = text.find(separator);
        const auto piece = text.substr(0, at);
        if (!piece.empty()) out.emplace_back(piece);
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return out;
}

const NetDevice* lightMonitoredDevice(const std::vector<NetDevice>& devices, const std::string& address) {
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&](const NetDevice& d) { return d.ip == address && d.monitored; });
    return it == devices.end() ? nullptr : &*it;
}

std::string lightLabel(const UniverseKey& key) { return key.label(); }

// One entry of the pass's raise table.
struct LightRaise {
    std::string name;
    const NetDevice* device = nullptr;
    std::string text;
    std::string cleared;
    LightingWatch::Universes universes;
};

}  // namespace

std::string LightingWatch::list(const Universes& universes) {
    std::map<std::string, std::vector<int>> byProtocol;  // name order: "Art-Net", "MA-Net2", "sACN"
    for (const auto& key : universes) byProtocol[std::string(rawValue(key.proto))].push_back(key.number);
    std::vector<std::string> parts;
    for (auto& [protocol, numbers] : byProtocol) {
        std::sort(numbers.begin(), numbers.end());
        const NetProtocol proto = netProtocol(protocol).value_or(NetProtocol::sacn);
        std::vector<std::pair<int, int>> runs;
        for (const int n : numbers) {
            if (!runs.empty() && n == runs.back().second + 1) runs.back().second = n;
            else runs.emplace_back(n, n);
        }
        std::vector<std::string> written;
        for (std::size_t i = 0; i < runs.size() && i < lightShownRuns; ++i) {
            const auto& [first, last] = runs[i];
            std::string run = lightLabel({proto, first});
            if (last != first) run += "\u2013" + lightLabel({proto, last});
            written.push_back(std::move(run));
        }
        parts.push_back(protocol + " " + ProblemNumbers::join(written, ", ") +
                        (runs.size() > lightShownRuns ? " \u2026" : ""));
    }
    return ProblemNumbers::join(parts, " \u00B7 ");
}

std::string LightingWatch::lossText(const Universes& universes) {
    if (universes.size() == 1) {
        const auto& key = *universes.begin();
        return std::string(rawValue(key.proto)) + "-Universum " + lightLabel(key) + ": keine Daten mehr (lief vorher)";
    }
    return std::to_string(universes.size()) + " Universen: keine Daten mehr (lief vorher) \u2013 " + list(universes);
}

std::string LightingWatch::backText(const Universes& universes) {
    if (universes.size() == 1) {
        const auto& key = *universes.begin();
        return std::string(rawValue(key.proto)) + "-Universum " + lightLabel(key) + ": wieder Daten";
    }
    return std::to_string(universes.size()) + " Universen: wieder Daten \u2013 " + list(universes);
}

std::string LightingWatch::lostName(const std::string& address, const Universes& universes) const {
    for (const auto& key : universes)
        if (const auto it = lost_.find(key); it != lost_.end())
            if (const auto name = it->second.find(address); name != it->second.end()) return name->second;
    return address;
}

void LightingWatch::evaluate(const std::vector<UniverseState>& universes, const std::vector<NetDevice>& devices,
                             Time now) {
    // What receives now, and who sends it.
    std::map<UniverseKey, Sources> current;
    for (const auto& universe : universes) {
        Sources sources;
        for (const auto& s : universe.activeSources())
            if (!s.outsideSession) sources.try_emplace(s.ip, s.name);
        if (!sources.empty()) current[universe.key] = std::move(sources);
    }
    std::map<std::string, Gone> bySource;
    for (const auto& [key, sources] : current)
        for (const auto& [address, name] : sources) bySource.try_emplace(address, Gone{name, {}}).first->second.universes.insert(key);

    for (auto it = feeding_.begin(); it != feeding_.end();) {
        if (current.count(it->first)) {
            ++it;
            continue;
        }
        if (toSeconds(now - it->second.since) >= settleSeconds) lost_[it->first] = it->second.sources;
        it = feeding_.erase(it);
    }
    for (const auto& [key, sources] : current) {
        lost_.erase(key);
        const auto known = feeding_.find(key);
        feeding_[key] = Feeding{sources, known == feeding_.end() ? now : known->second.since};
    }
    for (auto it = sending_.begin(); it != sending_.end();) {
        if (bySource.count(it->first)) {
            ++it;
            continue;
        }
        if (toSeconds(now - it->second.since) >= settleSeconds) gone_[it->first] = Gone{it->second.name, it->second.universes};
        it = sending_.erase(it);
    }
    for (auto& [address, seen] : bySource) {
        gone_.erase(address);
        auto [it, created] = sending_.try_emplace(address, Sending{seen.name, {}, now});
        it->second.name = seen.name;
        it->second.universes.insert(seen.universes.begin(), seen.universes.end());
    }

    // Lost universes grouped by the exact set of senders that fed them.
    std::map<std::vector<std::string>, Universes> groups;
    for (const auto& [key, sources] : lost_) {
        std::vector<std::string> addresses;
        for (const auto& [address, name] : sources) addresses.push_back(address);
        std::sort(addresses.begin(), addresses.end());
        groups[addresses].insert(key);
    }
    std::map<std::string, LightRaise> raise;
    for (const auto& [addresses, group] : groups) {
        const std::string key = std::string(lightLostPrefix) + ProblemNumbers::join(addresses, "+");
        LightRaise entry;
        std::vector<const NetDevice*> candidates;
        for (const auto& address : addresses)
            if (const auto* d = lightMonitoredDevice(devices, address)) candidates.push_back(d);
        for (const auto* d : candidates)
            if (!health_ || !health_->cause(key, d->id)) {
                entry.device = d;
                break;
            }
        if (!entry.device && !candidates.empty()) entry.device = candidates.front();
        std::vector<std::string> names;
        for (const auto& address : addresses) {
            const auto d = std::find_if(devices.begin(), devices.end(), [&](const NetDevice& x) { return x.ip == address; });
            names.push_back(d != devices.end() ? d->name : lostName(address, group));
        }
        entry.name = ProblemNumbers::join(names, " + ");
        entry.text = lossText(group);
        Universes all = group;
        if (const auto it = incident_.find(key); it != incident_.end()) all.insert(it->second.begin(), it->second.end());
        entry.cleared = backText(all);
        entry.universes = group;
        raise[key] = std::move(entry);
    }
    for (const auto& [address, source] : gone_) {
        if (std::any_of(source.universes.begin(), source.universes.end(),
                        [&](const UniverseKey& key) { return lost_.count(key) > 0; }))
            continue;
        LightRaise entry;
        entry.device = lightMonitoredDevice(devices, address);
        std::set<std::string> others;
        for (const auto& key : source.universes)
            if (const auto it = current.find(key); it != current.end())
                for (const auto& [other, name] : it->second)
                    if (other != address) others.insert(name);
        entry.text = "Quelle weg (" + address + ") \u2013 " + list(source.universes);
        if (!others.empty())
            entry.text += std::string(" ") + (source.universes.size() == 1 ? "l\u00E4uft" : "laufen") + " \u00FCber " +
                          ProblemNumbers::join(std::vector<std::string>(others.begin(), others.end()), ", ") + " weiter";
        entry.name = entry.device ? entry.device->name : source.name;
        entry.cleared = "Quelle wieder da (" + address + ")";
        entry.universes = source.universes;
        raise[std::string(lightSourcePrefix) + address] = std::move(entry);
    }

    if (!health_) return;
    for (const auto& [key, entry] : raise) {
        if (!entry.device && key.starts_with(lightLostPrefix)) {
            // Senders behind a local adapter that is down: the adapter's own problem covers them.
            const auto addresses = lightSplit(std::string_view(key).substr(lightLostPrefix.size()), '+');
            if (!addresses.empty() && std::all_of(addresses.begin(), addresses.end(), [&](const std::string& a) {
                    return health_->downAdapter(a).has_value();
                }))
                continue;
        }
        incident_[key].insert(entry.universes.begin(), entry.universes.end());
        ProblemCall call;
        call.key = key;
        call.active = true;
        if (entry.device) call.device = ProblemDevice{entry.device->id, entry.device->name, entry.device->monitored};
        call.name = entry.name;
        call.text = [text = entry.text] { return text; };
        call.severity = key.starts_with(lightSourcePrefix) ? NetSeverity::average : NetSeverity::high;
        call.delay = 5;
        call.recovery = 5;
        call.cleared = entry.cleared;
        health_->set(call);
    }
    std::vector<std::string> keys;
    for (const auto& [key, universesOfKey] : incident_) keys.push_back(key);
    for (const auto& key : keys) {
        if (raise.count(key)) continue;
        ProblemCall call;
        call.key = key;
        call.severity = NetSeverity::high;
        call.recovery = 5;
        if (!key.starts_with(lightSourcePrefix)) call.cleared = backText(incident_[key]);
        health_->set(call);
        if (!health_->problem(key)) incident_.erase(key);
    }
}

void LightingWatch::reset(const std::string& reason) {
    if (health_)
        for (const auto& [key, universes] : incident_) health_->endQuietly(key, reason, std::nullopt);
    feeding_.clear();
    sending_.clear();
    lost_.clear();
    gone_.clear();
    incident_.clear();
}

}  // namespace qv
