#include "Quorvantis/network/AdapterChoice.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace qv {

namespace {

bool takesPartInLighting(AdapterRole role) { return role == AdapterRole::all || role == AdapterRole::lighting; }

std::string trimmedBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

AdapterChoice AdapterChoice::load(const NetConfig& config, const std::vector<NetInterface>& active) {
    AdapterChoice choice;
    for (const auto& adapter : active) choice.selected.insert(adapter.name);
    for (const auto& [name, title] : config.interfaceRoles)
        if (const auto role = adapterRole(title)) choice.roles[name] = *role;
    choice.labels = config.interfaceLabels;
    for (const auto& [protocol, names] : config.protocolAdapters)
        choice.protos[protocol] = std::set<std::string>(names.begin(), names.end());
    choice.igmpExpected.insert(config.igmpQuerierExpected.begin(), config.igmpQuerierExpected.end());
    return choice;
}

AdapterRole AdapterChoice::roleOf(const std::string& name) const {
    const auto found = roles.find(name);
    return found == roles.end() ? AdapterRole::all : found->second;
}

bool AdapterChoice::hasLightingRole(const std::string& name) const { return takesPartInLighting(roleOf(name)); }

std::vector<std::string> AdapterChoice::lightingAdapters(const std::vector<NetInterface>& interfaces) const {
    std::vector<std::string> names;
    for (const auto& adapter : interfaces)
        if (selected.count(adapter.name) && hasLightingRole(adapter.name)) names.push_back(adapter.name);
    return names;
}

bool AdapterChoice::readsProtocol(const std::string& name, LightProtocol protocol) const {
    const auto entry = protos.find(std::string(rawValue(protocol)));
    return entry == protos.end() || entry->second.count(name) != 0;
}

void AdapterChoice::setTicked(const std::string& name, bool on) {
    if (on) selected.insert(name);
    else selected.erase(name);
}

void AdapterChoice::setRole(const std::string& name, AdapterRole role) { roles[name] = role; }

void AdapterChoice::setLabel(const std::string& name, std::string label) { labels[name] = std::move(label); }

void AdapterChoice::setIGMPExpected(const std::string& name, bool on) {
    if (on) igmpExpected.insert(name);
    else igmpExpected.erase(name);
}

void AdapterChoice::setReadsProtocol(const std::string& name, LightProtocol protocol, bool on,
                                     const std::vector<NetInterface>& interfaces) {
    const std::string key(rawValue(protocol));
    auto entry = protos.find(key);
    std::set<std::string> names;
    if (entry != protos.end()) names = entry->second;
    else {
        const auto lighting = lightingAdapters(interfaces);
        names.insert(lighting.begin(), lighting.end());
    }
    if (on) names.insert(name);
    else names.erase(name);
    protos[key] = std::move(names);
}

void AdapterChoice::tickAllWired(const std::vector<NetInterface>& interfaces) {
    selected.clear();
    for (const auto& adapter : interfaces)
        if (!adapter.isPointToPoint && !adapter.isAutoExcluded()) selected.insert(adapter.name);
}

NetConfig AdapterChoice::applied(NetConfig base, const std::vector<NetInterface>& interfaces) const {
    // A set iterates in ascending character order, which is the stored order.
    base.interfaces.assign(selected.begin(), selected.end());

    base.interfaceRoles.clear();
    for (const auto& [name, role] : roles)
        if (selected.count(name) && role != AdapterRole::all) base.interfaceRoles[name] = std::string(rawValue(role));

    // Labels of unticked adapters stay, so that ticking them again brings the name back.
    base.interfaceLabels.clear();
    for (const auto& [name, label] : labels)
        if (!trimmedBlanks(label).empty()) base.interfaceLabels[name] = label;

    // A protocol without entry is read by every lighting adapter: an entry is only worth storing
    // when it names some but not all of them.
    base.protocolAdapters.clear();
    const auto lightingList = lightingAdapters(interfaces);
    const std::set<std::string> lighting(lightingList.begin(), lightingList.end());
    for (const auto& [protocol, names] : protos) {
        std::vector<std::string> kept;
        std::set_intersection(names.begin(), names.end(), lighting.begin(), lighting.end(), std::back_inserter(kept));
        if (!kept.empty() && kept.size() != lighting.size()) base.protocolAdapters[protocol] = std::move(kept);
    }

    base.igmpQuerierExpected.clear();
    for (const auto& name : igmpExpected)
        if (selected.count(name)) base.igmpQuerierExpected.push_back(name);
    return base;
}

}  // namespace qv
