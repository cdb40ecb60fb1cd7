#include "Quorvantis/network/NetworkRemoteState.h"

#include <nlohmann/json.hpp>

namespace qv {
namespace {

// The member under `key`, or none when it is missing.
const nlohmann::json* netPartMember(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

// A list whose every item reads; none when the value is no list or one item does not read.
template <typename T, typename Read>
std::optional<std::vector<T>> netPartList(const nlohmann::json* value, Read read) {
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<T> out;
    out.reserve(value->size());
    for (const auto& item : *value) {
        auto decoded = read(item);
        if (!decoded) return std::nullopt;
        out.push_back(std::move(*decoded));
    }
    return out;
}

// An object whose every value reads, keyed as sent (the monitor checks the device ids).
template <typename T, typename Read>
std::optional<std::map<std::string, T>> netPartObject(const nlohmann::json* value, Read read) {
    if (!value || !value->is_object()) return std::nullopt;
    std::map<std::string, T> out;
    for (const auto& [key, item] : value->items()) {
        auto decoded = read(item);
        if (!decoded) return std::nullopt;
        out.emplace(key, std::move(*decoded));
    }
    return out;
}

std::optional<std::string> netPartText(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<bool> netPartBool(const nlohmann::json* value) {
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

nlohmann::json netPartUPSEntry(const LocalUPS::Entry& entry) {
    return {{"id", entry.id}, {"name", entry.name}, {"status", entry.status.toJSON(ReadingDates::unixSeconds)}};
}

std::optional<LocalUPS::Entry> netPartUPSEntry(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto* id = netPartMember(json, "id");
    const auto* name = netPartMember(json, "name");
    const auto* status = netPartMember(json, "status");
    if (!id || !id->is_string() || !name || !name->is_string() || !status) return std::nullopt;
    auto ups = UPSStatus::fromJSON(*status, ReadingDates::unixSeconds);
    if (!ups) return std::nullopt;
    return LocalUPS::Entry{id->get<std::string>(), name->get<std::string>(), std::move(*ups)};
}

std::optional<DeviceState> netPartDeviceState(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    return DeviceState::fromJSON(json, JSONDateForm::unixSeconds);
}

nlohmann::json netPartStates(const std::map<std::string, DeviceState>& states) {
    auto out = nlohmann::json::object();
    for (const auto& [id, state] : states) out[id] = state.toJSON(JSONDateForm::unixSeconds);
    return out;
}

}  // namespace

nlohmann::json SACNSourceInfo::toJSON() const { return {{"name", name}, {"ip", ip}, {"universes", universes}}; }

std::optional<SACNSourceInfo> SACNSourceInfo::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto* name = netPartMember(json, "name");
    const auto* ip = netPartMember(json, "ip");
    const auto universes = netPartList<int>(netPartMember(json, "universes"), [](const nlohmann::json& v) {
        return v.is_number_integer() ? std::optional<int>(v.get<int>()) : std::nullopt;
    });
    if (!name || !name->is_string() || !ip || !ip->is_string() || !universes) return std::nullopt;
    return SACNSourceInfo{name->get<std::string>(), ip->get<std::string>(), *universes};
}

nlohmann::json NetCoreRemoteState::toJSON() const {
    nlohmann::json json = nlohmann::json::object();
    json["isRunning"] = isRunning;
    json["interfaces"] = nlohmann::json::array();
    for (const auto& adapter : interfaces) json["interfaces"].push_back(nlohmann::json(adapter.toJSON()));
    json["states"] = netPartStates(states);
    json["universes"] = nlohmann::json::array();
    for (const auto& universe : universes) json["universes"].push_back(nlohmann::json(qv::toJSON(universe, JSONDateForm::unixSeconds)));
    json["aliasIPs"] = aliasIPs;
    json["primaryIP"] = primaryIP;
    json["artNodes"] = nlohmann::json::array();
    for (const auto& node : artNodes) json["artNodes"].push_back(nlohmann::json(node.toJSON(JSONDateForm::unixSeconds)));
    json["sacnSources"] = nlohmann::json::array();
    for (const auto& source : sacnSources) json["sacnSources"].push_back(source.toJSON());
    json["errors"] = errors;
    json["maStations"] = nlohmann::json::array();
    for (const auto& station : maStations) json["maStations"].push_back(nlohmann::json(station.toJSON(JSONDateForm::unixSeconds)));
    json["localUPS"] = nlohmann::json::array();
    for (const auto& entry : localUPS) json["localUPS"].push_back(netPartUPSEntry(entry));
    json["ptpDomains"] = nlohmann::json::array();
    json["artControllers"] = nlohmann::json::array();
    json["ipConflicts"] = nlohmann::json::array();
    json["captureFailed"] = captureFailed;
    json["bonjour"] = nlohmann::json::array();
    for (const auto& service : bonjour) json["bonjour"].push_back(BonjourBrowser::toJSON(service));
    json["bonjourTypes"] = bonjourTypes;
    return json;
}

std::optional<NetCoreRemoteState> NetCoreRemoteState::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto member = [&json](const char* key) { return netPartMember(json, key); };
    const auto isRunning = netPartBool(member("isRunning"));
    const auto captureFailed = netPartBool(member("captureFailed"));
    auto interfaces = netPartList<NetInterface>(member("interfaces"), [](const nlohmann::json& v) { return NetInterface::fromJSON(v); });
    auto states = netPartObject<DeviceState>(member("states"), netPartDeviceState);
    auto universes = netPartList<UniverseState>(member("universes"), [](const nlohmann::json& v) {
        return universeStateFromJSON(v, JSONDateForm::unixSeconds);
    });
    auto aliasIPs = netPartObject<std::vector<std::string>>(member("aliasIPs"), [](const nlohmann::json& v) {
        return netPartList<std::string>(&v, netPartText);
    });
    auto primaryIP = netPartObject<std::string>(member("primaryIP"), netPartText);
    auto artNodes = netPartList<ArtNodeState>(member("artNodes"), [](const nlohmann::json& v) {
        return ArtNodeState::fromJSON(v, JSONDateForm::unixSeconds);
    });
    auto sacnSources = netPartList<SACNSourceInfo>(member("sacnSources"), SACNSourceInfo::fromJSON);
    auto errors = netPartList<std::string>(member("errors"), netPartText);
    auto maStations = netPartList<MANetStation>(member("maStations"), [](const nlohmann::json& v) {
        return MANetStation::fromJSON(v, JSONDateForm::unixSeconds);
    });
    auto localUPS = netPartList<LocalUPS::Entry>(member("localUPS"), [](const nlohmann::json& v) { return netPartUPSEntry(v); });
    auto bonjour = netPartList<BonjourBrowser::Service>(member("bonjour"), BonjourBrowser::serviceFromJSON);
    auto bonjourTypes = netPartList<std::string>(member("bonjourTypes"), netPartText);
    const auto isList = [&member](const char* key) { return member(key) && member(key)->is_array(); };
    if (!isRunning || !captureFailed || !interfaces || !states || !universes || !aliasIPs || !primaryIP ||
        !artNodes || !sacnSources || !errors || !maStations || !localUPS || !bonjour || !bonjourTypes ||
        !isList("ptpDomains") || !isList("artControllers") || !isList("ipConflicts"))
        return std::nullopt;
    NetCoreRemoteState part;
    part.isRunning = *isRunning;
    part.interfaces = std::move(*interfaces);
    part.states = std::move(*states);
    part.universes = std::move(*universes);
    part.aliasIPs = std::move(*aliasIPs);
    part.primaryIP = std::move(*primaryIP);
    part.artNodes = std::move(*artNodes);
    part.sacnSources = std::move(*sacnSources);
    part.errors = std::move(*errors);
    part.maStations = std::move(*maStations);
    part.localUPS = std::move(*localUPS);
    part.captureFailed = *captureFailed;
    part.bonjour = std::move(*bonjour);
    part.bonjourTypes = std::move(*bonjourTypes);
    return part;
}

nlohmann::json NetSNMPRemoteState::toJSON() const { return netPartStates(states); }

std::optional<NetSNMPRemoteState> NetSNMPRemoteState::fromJSON(const nlohmann::json& json) {
    auto states = netPartObject<DeviceState>(&json, netPartDeviceState);
    if (!states) return std::nullopt;
    return NetSNMPRemoteState{std::move(*states)};
}

nlohmann::json NetLargeRemoteState::toJSON() const {
    nlohmann::json json = {{"arpTable", nlohmann::json::array()}, {"igmp", nlohmann::json::array()}};
    json["topologies"] = nlohmann::json::object();
    for (const auto& [id, topology] : topologies) json["topologies"][id] = topology.toJSON(ReadingDates::unixSeconds);
    return json;
}

std::optional<NetLargeRemoteState> NetLargeRemoteState::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto* arp = netPartMember(json, "arpTable");
    const auto* igmp = netPartMember(json, "igmp");
    auto topologies = netPartObject<SwitchTopology>(netPartMember(json, "topologies"), [](const nlohmann::json& v) {
        return SwitchTopology::fromJSON(v, ReadingDates::unixSeconds);
    });
    if (!arp || !arp->is_array() || !igmp || !igmp->is_array() || !topologies) return std::nullopt;
    return NetLargeRemoteState{std::move(*topologies)};
}

nlohmann::json NetEventsRemoteState::toJSON() const {
    auto json = nlohmann::json::array();
    for (const auto& event : events) json.push_back(nlohmann::json(event.toJSON(JSONDateForm::unixSeconds)));
    return json;
}

std::optional<NetEventsRemoteState> NetEventsRemoteState::fromJSON(const nlohmann::json& json) {
    auto events = netPartList<NetEvent>(&json, [](const nlohmann::json& v) { return NetEvent::fromJSON(v, JSONDateForm::unixSeconds); });
    if (!events) return std::nullopt;
    return NetEventsRemoteState{std::move(*events)};
}

}  // namespace qv
