#include "Quorvantis/network/NetDeviceRows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <set>

#include <fmt/format.h>

#include "NetCore/interfaces/NetInterface.h"
#include "NetCore/lighting/ArtNet.h"
#include "NetCore/snmpdevices/SwitchStatus.h"
#include "Quorvantis/network/DeviceState.h"
#include "Quorvantis/network/FoundNodes.h"
#include "Quorvantis/network/MANetStation.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/SortKey.h"

namespace qv {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

const DeviceState* stateOf(const NetworkMonitor& net, const std::string& id) {
    const auto it = net.states().find(id);
    return it == net.states().end() ? nullptr : &it->second;
}

const std::vector<std::string>* aliasesOf(const NetworkMonitor& net, const std::string& ip) {
    const auto it = net.aliasIPs().find(ip);
    return it == net.aliasIPs().end() ? nullptr : &it->second;
}

bool isNodeAddress(const NetworkMonitor& net, const std::string& ip) {
    return std::any_of(net.artNodes().begin(), net.artNodes().end(), [&](const ArtNodeState& n) { return n.ip == ip; });
}

void finish(NetDeviceRow& row) {
    row.ipKey = NetInterface::ipToUInt32(row.ip).value_or(0);
    row.nameKey = lowerCased(row.name);
}

// -1, 0 or 1 for one comparator, ascending.
int compare(const NetDeviceRow& a, const NetDeviceRow& b, NetDeviceColumn column) {
    const auto order = [](const auto& x, const auto& y) { return x < y ? -1 : y < x ? 1 : 0; };
    switch (column) {
    case NetDeviceColumn::status: return order(a.status, b.status);
    case NetDeviceColumn::name: return order(a.nameKey, b.nameKey);
    case NetDeviceColumn::ip: return order(a.ipKey, b.ipKey);
    case NetDeviceColumn::network: return order(a.network, b.network);
    case NetDeviceColumn::version: return order(a.version, b.version);
    case NetDeviceColumn::latency: return order(a.latency, b.latency);
    }
    return 0;
}

NetDeviceText caption(std::string text, NetDeviceTone tone = NetDeviceTone::primary) {
    NetDeviceText line;
    line.text = std::move(text);
    line.tone = tone;
    line.size = NetDeviceTextSize::caption;
    return line;
}

// The time of day in the short style of the local clock: "21:07".
std::string shortTime(Clock::WallTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

std::string snmpLine(const SwitchStatus& reading) {
    const auto up = std::count_if(reading.ports.begin(), reading.ports.end(), [](const auto& p) { return p.up; });
    std::string line = reading.name + " \u00B7 " + std::to_string(up) + "/" + std::to_string(reading.ports.size()) +
                       " Ports aktiv";
    // A sensor without a reading (not finite, or -40 °C and below) says nothing about the heat; without
    // any reading the part is left out.
    std::optional<double> hottest;
    for (const auto& sensor : reading.temperatures)
        if (std::isfinite(sensor.celsius) && sensor.celsius > -40 && (!hottest || sensor.celsius > *hottest))
            hottest = sensor.celsius;
    if (hottest) line += " \u00B7 max. " + std::to_string(static_cast<long long>(std::trunc(*hottest))) + " \u00B0C";
    return line;
}

}  // namespace

NetDeviceSortOrder NetDeviceRows::initialOrder() { return {{NetDeviceColumn::ip, true}}; }

NetDeviceSortOrder NetDeviceRows::clicked(NetDeviceSortOrder order, NetDeviceColumn column) {
    const bool turn = !order.empty() && order.front().column == column;
    const bool ascending = turn ? !order.front().ascending : true;
    order.erase(std::remove_if(order.begin(), order.end(), [&](const NetDeviceSort& s) { return s.column == column; }),
                order.end());
    order.insert(order.begin(), {column, ascending});
    return order;
}

void NetDeviceRows::sort(std::vector<NetDeviceRow>& rows, const NetDeviceSortOrder& order) {
    std::stable_sort(rows.begin(), rows.end(), [&](const NetDeviceRow& a, const NetDeviceRow& b) {
        for (const auto& comparator : order)
            if (const int c = compare(a, b, comparator.column); c != 0) return comparator.ascending ? c < 0 : c > 0;
        return false;
    });
}

std::string NetDeviceRows::versionText(const NetworkMonitor& net, const std::string& ip, const SwitchStatus* snmp,
                                       const ArtNodeState* node) {
    const auto& stations = net.maStations();
    auto station = std::find_if(stations.begin(), stations.end(), [&](const MANetStation& s) {
        return s.ip == ip && s.version == MANet::Version::ma2;
    });
    if (station == stations.end())
        station = std::find_if(stations.begin(), stations.end(), [&](const MANetStation& s) { return s.ip == ip; });
    if (station != stations.end())
        if (auto text = net.maVersionText(*station); !text.empty()) return text;
    if (snmp && !snmp->software.empty()) return snmp->software;
    if (node && node->firmware >= 1) return "FW " + std::to_string(node->firmware);
    return {};
}

bool NetDeviceRows::heardRecently(const ArtNodeState& node, double artPollInterval, Clock::WallTime now) {
    return std::chrono::duration<double>(now - node.lastSeen).count() < 3 * artPollInterval;
}

std::vector<NetDeviceRow> NetDeviceRows::make(const NetworkMonitor& net, const NetDeviceSortOrder& order,
                                              Clock::WallTime now) {
    std::vector<NetDeviceRow> rows;
    std::set<std::string> covered;
    const auto& devices = net.config().devices;
    std::set<std::string> configuredIPs;
    for (const auto& device : devices) configuredIPs.insert(device.ip);
    const auto& primaries = net.primaryIP();

    for (const auto& device : devices) {
        // One piece of hardware is listed once, under its primary address.
        if (const auto primary = primaries.find(device.ip);
            primary != primaries.end() && configuredIPs.count(primary->second))
            continue;
        NetDeviceRow row;
        row.id = device.id;
        row.device = device;
        row.name = device.name;
        row.ip = device.ip;
        if (const auto* aliases = aliasesOf(net, device.ip)) row.more = *aliases;
        const auto node = std::find_if(net.artNodes().begin(), net.artNodes().end(), [&](const ArtNodeState& n) {
            return n.ip == device.ip || std::find(row.more.begin(), row.more.end(), n.ip) != row.more.end();
        });
        if (node != net.artNodes().end()) row.node = *node;
        const DeviceState* state = stateOf(net, device.id);
        const std::optional<bool> online = state ? state->online : std::nullopt;
        row.status = online ? (*online ? 2 : 0) : 1;
        row.latency = state && state->latency ? *state->latency : online == true ? 0 : infinity;
        row.network = net.interfaceNameForIP(device.ip);
        row.version = versionText(net, device.ip, state && state->snmp ? &*state->snmp : nullptr,
                                  row.node ? &*row.node : nullptr);
        finish(row);
        covered.insert(device.ip);
        covered.insert(row.more.begin(), row.more.end());
        rows.push_back(std::move(row));
    }

    const double interval = net.config().artPollInterval;
    for (const auto& node : net.artNodes()) {
        if (covered.count(node.ip) || primaries.count(node.ip) || net.isMonitored(node.ip)) continue;
        NetDeviceRow row;
        row.id = node.ip;
        row.node = node;
        row.name = node.shortName;
        row.ip = node.ip;
        row.status = heardRecently(node, interval, now) ? 2 : 1;
        row.network = net.interfaceNameForIP(node.ip);
        row.version = versionText(net, node.ip, nullptr, &node);
        finish(row);
        rows.push_back(std::move(row));
    }
    sort(rows, order);
    return rows;
}

NetDeviceDot NetDeviceRows::statusDot(const NetDeviceRow& row, const NetworkMonitor& net, Clock::WallTime now) {
    if (row.device) {
        if (!row.device->monitored) return {NetDeviceTone::secondary, 0.15};
        const DeviceState* state = stateOf(net, row.device->id);
        if (!state || !state->online) return {NetDeviceTone::secondary, 0.4};
        return {*state->online ? NetDeviceTone::green : NetDeviceTone::red, 1.0};
    }
    if (row.node)
        return {heardRecently(*row.node, net.config().artPollInterval, now) ? NetDeviceTone::green : NetDeviceTone::orange,
                1.0};
    return {NetDeviceTone::secondary, 1.0};
}

NetDeviceText NetDeviceRows::response(const NetDeviceRow& row, const NetworkMonitor& net) {
    if (!row.device) return {};
    if (!row.device->monitored) return caption("nicht überwacht", NetDeviceTone::secondary);
    const DeviceState* state = stateOf(net, row.device->id);
    if (!state) return {};
    if (state->via && state->online == true) {
        auto text = caption("über " + *state->via, NetDeviceTone::secondary);
        text.toolTip = "Antwortet nicht auf Ping \u2013 erreichbar laut Datenverkehr";
        return text;
    }
    if (state->latency) {
        NetDeviceText text;
        text.text = fmt::format("{:.1f} ms", *state->latency * 1000);
        text.monospacedDigits = true;
        return text;
    }
    if (state->online == false) {
        NetDeviceText text;
        text.text = "\u2014";
        text.tone = NetDeviceTone::red;
        return text;
    }
    return {};
}

std::vector<NetDeviceText> NetDeviceRows::details(const NetDeviceRow& row, const NetworkMonitor& net) {
    std::vector<NetDeviceText> lines;
    if (row.node) {
        const auto& node = *row.node;
        // Shown in the one form addresses are compared in; a text that is no address stays as it came.
        const std::string mac = NetworkMonitor::normalizedMAC(node.mac).value_or(node.mac);
        lines.push_back(caption("Art-Net \u00B7 MAC " + mac + " \u00B7 FW " + std::to_string(node.firmware)));
        if (!node.outputs.empty()) {
            std::string outputs;
            for (const int universe : node.outputs) outputs += (outputs.empty() ? "" : ", ") + ArtNet::label(universe);
            lines.push_back(caption("Ausgänge: " + outputs, NetDeviceTone::secondary));
        }
        if (!node.report.empty()) {
            NetDeviceText report;
            report.text = node.report;
            report.tone = NetDeviceTone::tertiary;
            report.size = NetDeviceTextSize::caption2;
            report.oneLine = true;
            lines.push_back(report);
        }
    }
    if (row.device) {
        if (const DeviceState* state = stateOf(net, row.device->id)) {
            if (state->snmp)
                lines.push_back(caption(snmpLine(*state->snmp)));
            else if (state->snmpError)
                lines.push_back(caption("SNMP: " + *state->snmpError, NetDeviceTone::orange));
            if (state->online == false && state->since)
                lines.push_back(caption("offline seit " + shortTime(*state->since), NetDeviceTone::red));
        }
        if (!row.device->notes.empty()) {
            NetDeviceText notes;
            notes.text = row.device->notes;
            notes.tone = NetDeviceTone::secondary;
            notes.size = NetDeviceTextSize::caption2;
            lines.push_back(notes);
        }
    }
    return lines;
}

NetDeviceCells NetDeviceRows::cells(const NetDeviceRow& row, const NetworkMonitor& net,
                                    const DuplicateNameTable& doubled, Clock::WallTime now) {
    NetDeviceCells cells;
    cells.dot = statusDot(row, net, now);
    cells.symbol = std::string(icon(row.device ? row.device->role : NetDeviceRole::node));
    cells.name = row.name;
    cells.isDevice = row.device.has_value();
    cells.nameOpensCard = cells.isDevice;
    if (row.device)
        if (const auto others = doubled.find(row.device->id); others != doubled.end()) {
            std::string addresses;
            for (const auto& other : others->second) addresses += (addresses.empty() ? "" : ", ") + other.ip;
            cells.doubledToolTip = "Gerätename doppelt \u2013 auch " + addresses;
        }
    if (row.node && row.node->longName != row.node->shortName) cells.longName = row.node->longName;
    cells.ip = row.ip;
    for (const auto& address : row.more)
        cells.moreLines.push_back(isNodeAddress(net, address) ? address + " \u00B7 Art-Net" : address);
    if (!row.more.empty()) cells.addressToolTip = "Dieselbe Hardware unter mehreren Adressen (gleiche MAC bzw. gleicher Name)";
    cells.network = row.network;
    cells.version = row.version;
    cells.response = response(row, net);
    cells.details = details(row, net);
    return cells;
}

std::vector<NetDeviceCells> NetDeviceRows::cells(const std::vector<NetDeviceRow>& rows, const NetworkMonitor& net,
                                                 Clock::WallTime now) {
    const auto doubled = net.duplicateNames();
    std::vector<NetDeviceCells> result;
    result.reserve(rows.size());
    for (const auto& row : rows) result.push_back(cells(row, net, doubled, now));
    return result;
}

std::optional<NetDeviceRows::MonitoringEntry> NetDeviceRows::monitoringEntry(const std::vector<NetDeviceRow>& rows,
                                                                            const std::vector<std::string>& ids) {
    std::vector<NetDevice> devices;
    for (const auto& row : rows)
        if (row.device && std::find(ids.begin(), ids.end(), row.id) != ids.end()) devices.push_back(*row.device);
    if (devices.empty()) return std::nullopt;
    MonitoringEntry entry;
    entry.monitored = std::any_of(devices.begin(), devices.end(), [](const NetDevice& d) { return !d.monitored; });
    entry.title = entry.monitored ? monitorOnText : monitorOffText;
    for (auto& device : devices) device.monitored = entry.monitored;
    entry.devices = std::move(devices);
    return entry;
}

void NetDeviceRows::apply(NetworkMonitor& net, const MonitoringEntry& entry) {
    for (const auto& device : entry.devices) net.updateKeepingState(device);
}

std::optional<NetDevice> NetDeviceRows::cardTarget(const std::vector<NetDeviceRow>& rows,
                                                   const std::vector<std::string>& ids) {
    if (ids.empty()) return std::nullopt;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const NetDeviceRow& r) { return r.id == ids.front(); });
    if (row == rows.end() || !row->device) return std::nullopt;
    return row->device;
}

NetDevice NetDeviceRows::takeOver(const ArtNodeState& node) {
    // The found-nodes box makes the same new device, except that it names a node without short
    // name after its address; the table hands over the short name as it is.
    NetDevice device = FoundNodes::device(node);
    device.name = node.shortName;
    return device;
}

}  // namespace qv
