// The port side of a full reading: interfaces, VLANs, spanning tree, LLDP neighbours and PoE.
#include "NetCore/snmpdevices/SwitchReaderParts.h"

#include <algorithm>
#include <set>

namespace qv::switchread {

namespace {

using namespace snmpread;

// IF-MIB
constexpr const char* ifDescr = "1.3.6.1.2.1.2.2.1.2";
constexpr const char* ifType = "1.3.6.1.2.1.2.2.1.3";
constexpr const char* ifSpeed = "1.3.6.1.2.1.2.2.1.5";
constexpr const char* ifPhysAddress = "1.3.6.1.2.1.2.2.1.6";
constexpr const char* ifAdminStatus = "1.3.6.1.2.1.2.2.1.7";
constexpr const char* ifOperStatus = "1.3.6.1.2.1.2.2.1.8";
constexpr const char* ifInOctets = "1.3.6.1.2.1.2.2.1.10";
constexpr const char* ifInErrors = "1.3.6.1.2.1.2.2.1.14";
constexpr const char* ifOutOctets = "1.3.6.1.2.1.2.2.1.16";
constexpr const char* ifName = "1.3.6.1.2.1.31.1.1.1.1";
constexpr const char* ifInMulticast = "1.3.6.1.2.1.31.1.1.1.2";
constexpr const char* ifOutMulticast = "1.3.6.1.2.1.31.1.1.1.4";
constexpr const char* ifHCInOctets = "1.3.6.1.2.1.31.1.1.1.6";
constexpr const char* ifHCInMulticast = "1.3.6.1.2.1.31.1.1.1.8";
constexpr const char* ifHCOutOctets = "1.3.6.1.2.1.31.1.1.1.10";
constexpr const char* ifHCOutMulticast = "1.3.6.1.2.1.31.1.1.1.12";
constexpr const char* ifHighSpeed = "1.3.6.1.2.1.31.1.1.1.15";
constexpr const char* ifAlias = "1.3.6.1.2.1.31.1.1.1.18";

// BRIDGE-MIB, Q-BRIDGE-MIB
constexpr const char* dot1dBasePortIfIndex = "1.3.6.1.2.1.17.1.4.1.2";
constexpr const char* dot1dStpPortState = "1.3.6.1.2.1.17.2.15.1.3";
constexpr const char* dot1qVlanStaticName = "1.3.6.1.2.1.17.7.1.4.3.1.1";
constexpr const char* dot1qVlanStaticEgress = "1.3.6.1.2.1.17.7.1.4.3.1.2";
constexpr const char* dot1qVlanStaticUntagged = "1.3.6.1.2.1.17.7.1.4.3.1.4";
constexpr const char* dot1qVlanCurrentEgress = "1.3.6.1.2.1.17.7.1.4.2.1.4";
constexpr const char* dot1qVlanCurrentUntagged = "1.3.6.1.2.1.17.7.1.4.2.1.5";
constexpr const char* dot1qPvid = "1.3.6.1.2.1.17.7.1.4.5.1.1";

// LLDP-MIB
constexpr const char* lldpLocPortIdSubtype = "1.0.8802.1.1.2.1.3.7.1.2";
constexpr const char* lldpLocPortId = "1.0.8802.1.1.2.1.3.7.1.3";
constexpr const char* lldpRemSysName = "1.0.8802.1.1.2.1.4.1.1.9";

// POWER-ETHERNET-MIB and per-port power (milliwatts) of FASTPATH and Cisco switches
constexpr const char* pethPsePortDetectionStatus = "1.3.6.1.2.1.105.1.1.1.6";
constexpr const char* pethMainPsePower = "1.3.6.1.2.1.105.1.3.1.1.2";
constexpr const char* pethMainPseConsumption = "1.3.6.1.2.1.105.1.3.1.1.4";
constexpr const char* fastpathPortPower = "1.3.6.1.4.1.4413.1.1.15.1.1.1.2";
constexpr const char* ciscoPortPower = "1.3.6.1.4.1.9.9.402.1.2.1.9";

constexpr int typeLag = 161;
// Interfaces of a network device that are not ports: loopback, virtual, tunnels, VLAN interfaces.
const std::set<std::int64_t> notPorts = {24, 53, 131, 135, 136, 142, 150, 166};

std::optional<std::uint64_t> counter(const std::map<std::int64_t, SNMPValue>& column, std::int64_t index) {
    const auto it = column.find(index);
    if (it == column.end()) return std::nullopt;
    if (const auto u = it->second.unsignedValue()) return *u;
    if (const auto i = it->second.intValue(); i && *i >= 0) return static_cast<std::uint64_t>(*i);
    return std::nullopt;
}

// The bridge ports named by a PortList (port 1 in the top bit of the first byte).
std::vector<std::int64_t> portList(const SNMPValue& value) {
    std::vector<std::int64_t> ports;
    const auto bytes = value.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        for (int bit = 0; bit < 8; ++bit)
            if (bytes[i] & (0x80 >> bit)) ports.push_back(static_cast<std::int64_t>(i * 8 + bit + 1));
    return ports;
}

void addSorted(std::vector<int>& list, int value) {
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at == list.end() || *at != value) list.insert(at, value);
}

}  // namespace

std::int64_t interfaceOf(const std::map<std::int64_t, std::int64_t>& bridge, std::int64_t bridgePort) {
    const auto it = bridge.find(bridgePort);
    return it == bridge.end() ? bridgePort : it->second;
}

SwitchStatus::Port* portWithIndex(SwitchStatus& status, std::int64_t index) {
    for (auto* list : {&status.ports, &status.aggregates})
        for (auto& port : *list)
            if (port.index == index) return &port;
    return nullptr;
}

std::map<std::int64_t, std::int64_t> bridgePorts(ReadSession& session) {
    std::map<std::int64_t, std::int64_t> out;
    for (const auto& [port, value] : byIndex(session.walk(dot1dBasePortIfIndex)))
        if (const auto index = integerOf(value)) out[port] = *index;
    return out;
}

void readInterfaces(ReadSession& session, SwitchStatus& status, const Identity& identity) {
    const auto descr = byIndex(session.walk(ifDescr));
    const auto names = byIndex(session.walk(ifName));
    const auto types = byIndex(session.walk(ifType));
    const auto oper = byIndex(session.walk(ifOperStatus));
    const auto admin = byIndex(session.walk(ifAdminStatus));
    const auto speed = byIndex(session.walk(ifSpeed));
    const auto highSpeed = byIndex(session.walk(ifHighSpeed));
    const auto mac = byIndex(session.walk(ifPhysAddress));
    const auto alias = byIndex(session.walk(ifAlias));
    const auto errors = byIndex(session.walk(ifInErrors));
    const auto hcIn = byIndex(session.walk(ifHCInOctets));
    const auto hcOut = byIndex(session.walk(ifHCOutOctets));
    const auto hcInMulticast = byIndex(session.walk(ifHCInMulticast));
    const auto hcOutMulticast = byIndex(session.walk(ifHCOutMulticast));
    const bool hc = !hcIn.empty();
    const bool hcMulticast = !hcInMulticast.empty();
    const auto in = hc ? hcIn : byIndex(session.walk(ifInOctets));
    const auto out = hc ? hcOut : byIndex(session.walk(ifOutOctets));
    const auto inMulticast = hcMulticast ? hcInMulticast : byIndex(session.walk(ifInMulticast));
    const auto outMulticast = hcMulticast ? hcOutMulticast : byIndex(session.walk(ifOutMulticast));
    status.usesHC = hc;
    status.usesHighSpeed = !highSpeed.empty();

    std::set<std::int64_t> indexes;
    for (const auto* column : {&descr, &names, &oper})
        for (const auto& entry : *column) indexes.insert(entry.first);

    for (const std::int64_t index : indexes) {
        const auto type = types.count(index) ? integerOf(types.at(index)) : std::nullopt;
        if (!identity.computer && type && notPorts.count(*type)) continue;
        SwitchStatus::Port port;
        port.index = index;
        port.name = names.count(index) ? textOf(names.at(index)) : std::string();
        if (port.name.empty() && descr.count(index)) port.name = textOf(descr.at(index));
        if (alias.count(index)) port.alias = textOf(alias.at(index));
        if (mac.count(index)) port.mac = macText(mac.at(index).bytes());
        port.up = oper.count(index) && integerOf(oper.at(index)) == 1;
        port.adminUp = admin.count(index) && integerOf(admin.at(index)) == 1;
        if (const auto mbit = counter(highSpeed, index)) {
            port.speedMbit = static_cast<int>(std::min<std::uint64_t>(*mbit, 1u << 30));
        } else if (const auto bits = counter(speed, index)) {
            port.speedMbit = static_cast<int>(*bits / 1'000'000);
        }
        if (const auto v = counter(in, index)) {
            port.inOctets = *v;
            port.countersTime = status.time;
        }
        if (const auto v = counter(out, index)) port.outOctets = *v;
        if (const auto v = counter(inMulticast, index)) {
            port.inMulticast = *v;
            port.multicastTime = status.time;
        }
        if (const auto v = counter(outMulticast, index)) port.outMulticast = *v;
        if (const auto v = counter(errors, index)) port.errors = *v;
        (type == typeLag ? status.aggregates : status.ports).push_back(std::move(port));
    }
}

void readBridge(ReadSession& session, SwitchStatus& status) {
    const auto bridge = bridgePorts(session);

    for (const auto& [bridgePort, value] : byIndex(session.walk(dot1dStpPortState)))
        if (auto* port = portWithIndex(status, interfaceOf(bridge, bridgePort)))
            if (const auto state = integerOf(value)) port->stpState = static_cast<int>(*state);

    std::set<int> ids;
    for (const auto& [bridgePort, value] : byIndex(session.walk(dot1qPvid))) {
        const auto pvid = integerOf(value);
        if (!pvid || *pvid <= 0 || *pvid > 4095) continue;
        ids.insert(static_cast<int>(*pvid));
        if (auto* port = portWithIndex(status, interfaceOf(bridge, bridgePort))) port->pvid = static_cast<int>(*pvid);
    }

    std::map<int, std::string> names;
    for (const auto& [id, value] : byIndex(session.walk(dot1qVlanStaticName))) {
        if (id <= 0 || id > 4095) continue;
        ids.insert(static_cast<int>(id));
        names[static_cast<int>(id)] = textOf(value);
    }

    // Membership: the static tables, or the current ones when the static tables are empty. The
    // current tables are indexed by a time mark and the VLAN id.
    std::map<int, SNMPValue> egress, untagged;
    const auto collect = [](const Table& table, std::map<int, SNMPValue>& into) {
        for (const auto& [index, value] : table)
            if (!index.empty() && index.back() > 0 && index.back() <= 4095) into[static_cast<int>(index.back())] = value;
    };
    collect(session.walk(dot1qVlanStaticEgress), egress);
    if (!egress.empty()) {
        collect(session.walk(dot1qVlanStaticUntagged), untagged);
    } else {
        collect(session.walk(dot1qVlanCurrentEgress), egress);
        collect(session.walk(dot1qVlanCurrentUntagged), untagged);
    }
    for (const auto& [id, members] : egress) {
        ids.insert(id);
        std::set<std::int64_t> plain;
        if (const auto it = untagged.find(id); it != untagged.end())
            for (const auto bridgePort : portList(it->second)) plain.insert(bridgePort);
        for (const auto bridgePort : portList(members)) {
            auto* port = portWithIndex(status, interfaceOf(bridge, bridgePort));
            if (!port) continue;
            addSorted(port->vlans, id);
            if (!plain.count(bridgePort)) addSorted(port->tagged, id);
        }
    }
    for (const auto& [id, members] : untagged) ids.insert(id);

    for (const int id : ids) {
        std::string name = names.count(id) ? names.at(id) : std::string();
        if (name.empty()) name = "VLAN " + std::to_string(id);
        status.vlans.push_back({id, std::move(name)});
    }
}

void readNeighbors(ReadSession& session, SwitchStatus& status) {
    const auto& remote = session.walk(lldpRemSysName);
    if (remote.empty()) return;

    // LLDP's local port number -> interface index: by the port's name when LLDP names it, else
    // the number as an interface index, else as a bridge port.
    std::map<std::int64_t, std::int64_t> local;
    const auto subtypes = byIndex(session.walk(lldpLocPortIdSubtype));
    for (const auto& [number, value] : byIndex(session.walk(lldpLocPortId))) {
        const auto subtype = subtypes.count(number) ? integerOf(subtypes.at(number)) : std::nullopt;
        if (subtype && *subtype != 5 && *subtype != 7) continue;  // interfaceName, local
        const std::string text = textOf(value);
        for (const auto* list : {&status.ports, &status.aggregates})
            for (const auto& port : *list)
                if (!text.empty() && port.name == text && !local.count(number)) local[number] = port.index;
    }
    const auto bridge = bridgePorts(session);
    for (const auto& [index, value] : remote) {
        if (index.size() < 3) continue;  // time mark, local port, remote index
        const auto number = static_cast<std::int64_t>(index[index.size() - 2]);
        SwitchStatus::Port* port = nullptr;
        if (local.count(number)) port = portWithIndex(status, local.at(number));
        if (!port) port = portWithIndex(status, number);
        if (!port) port = portWithIndex(status, interfaceOf(bridge, number));
        const std::string name = textOf(value);
        if (port && !name.empty() && !port->neighbor) port->neighbor = name;
    }
}

void readPoE(ReadSession& session, SwitchStatus& status, const Identity& identity) {
    std::optional<double> budget, used;
    for (const auto& [group, value] : byIndex(session.walk(pethMainPsePower)))
        if (const auto watts = numberOf(value)) budget = budget.value_or(0) + *watts;
    for (const auto& [group, value] : byIndex(session.walk(pethMainPseConsumption)))
        if (const auto watts = numberOf(value)) used = used.value_or(0) + *watts;

    const auto& detection = session.walk(pethPsePortDetectionStatus);
    const auto bridge = detection.empty() ? std::map<std::int64_t, std::int64_t>{} : bridgePorts(session);
    // PSE group and port -> the switch port (the port number as interface index or bridge port).
    const auto portOf = [&](const SNMPOIDArcs& index) -> SwitchStatus::Port* {
        if (index.size() != 2) return nullptr;
        const auto number = static_cast<std::int64_t>(index[1]);
        if (auto* port = portWithIndex(status, number)) return port;
        return portWithIndex(status, interfaceOf(bridge, number));
    };
    for (const auto& [index, value] : detection)
        if (auto* port = portOf(index)) port->poeDelivering = integerOf(value) == 3;  // deliveringPower

    if (!detection.empty()) {
        const bool cisco = identity.enterprise == 9u;
        const Table* power = &session.walk(cisco ? ciscoPortPower : fastpathPortPower);
        if (power->empty() && !cisco) power = &session.walk(ciscoPortPower);
        double sum = 0;
        bool any = false;
        for (const auto& [index, value] : *power) {
            auto* port = portOf(index);
            const auto milliwatts = numberOf(value);
            if (!port || !milliwatts) continue;
            port->poeWatts = *milliwatts / 1000.0;
            sum += *port->poeWatts;
            any = true;
        }
        if (!used && any) used = sum;
    }
    status.poeBudgetW = budget;
    status.poeUsedW = used;
}

}  // namespace qv::switchread
