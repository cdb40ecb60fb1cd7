#include "NetCore/snmpdevices/TopologyReader.h"

#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/SNMPSource.h"
#include "NetCore/snmpdevices/SwitchReaderParts.h"

#include <set>
#include <tuple>

namespace qv {

namespace {

using namespace snmpread;

constexpr const char* bridgeUpTime = "1.3.6.1.2.1.1.3.0";
constexpr const char* dot1dBaseBridgeAddress = "1.3.6.1.2.1.17.1.1.0";
constexpr const char* ifPhysAddress = "1.3.6.1.2.1.2.2.1.6";
constexpr const char* dot1dTpFdbPort = "1.3.6.1.2.1.17.4.3.1.2";
constexpr const char* dot1dTpFdbStatus = "1.3.6.1.2.1.17.4.3.1.3";
constexpr const char* dot1qTpFdbPort = "1.3.6.1.2.1.17.7.1.2.2.1.2";
constexpr const char* dot1qTpFdbStatus = "1.3.6.1.2.1.17.7.1.2.2.1.3";
constexpr const char* lldpRemChassisIdSubtype = "1.0.8802.1.1.2.1.4.1.1.4";
constexpr const char* lldpRemChassisId = "1.0.8802.1.1.2.1.4.1.1.5";
constexpr const char* lldpRemPortId = "1.0.8802.1.1.2.1.4.1.1.7";
constexpr const char* lldpRemSysName = "1.0.8802.1.1.2.1.4.1.1.9";
constexpr const char* lldpRemManAddrIfSubtype = "1.0.8802.1.1.2.1.4.2.1.3";

constexpr int kFdbRows = 20000;
constexpr std::int64_t statusSelf = 4;  // dot1dTpFdbStatus: the switch's own address

bool usefulMAC(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 6) return false;
    bool zero = true, ones = true;
    for (const auto b : bytes) {
        zero = zero && b == 0;
        ones = ones && b == 0xFF;
    }
    return !zero && !ones;
}

// The MAC address in the last six arcs of a table index.
std::string macOfIndex(const SNMPOIDArcs& index) {
    if (index.size() < 6) return {};
    std::uint8_t bytes[6];
    for (std::size_t i = 0; i < 6; ++i) {
        const auto arc = index[index.size() - 6 + i];
        if (arc > 255) return {};
        bytes[i] = static_cast<std::uint8_t>(arc);
    }
    return macText(bytes);
}

}  // namespace

SwitchTopology TopologyReader::read(const SNMPClient& client) { return read(SNMPClientSource(client)); }

SwitchTopology TopologyReader::read(const SNMPSource& source) {
    SwitchTopology topology;
    topology.time = clock().now();
    const auto base = source.get({bridgeUpTime, dot1dBaseBridgeAddress});  // its failure is the reading's
    if (const auto it = base.find(dot1dBaseBridgeAddress); it != base.end() && usefulMAC(it->second.bytes()))
        topology.ownMACs.insert(macText(it->second.bytes()));

    ReadSession session(source);
    for (const auto& [index, value] : session.walk(ifPhysAddress))
        if (usefulMAC(value.bytes())) topology.ownMACs.insert(macText(value.bytes()));

    const auto bridge = switchread::bridgePorts(session);
    const auto learn = [&](const Table& ports, const Table& states) {
        for (const auto& [index, value] : ports) {
            const std::string mac = macOfIndex(index);
            const auto bridgePort = integerOf(value);
            if (mac.empty() || !bridgePort) continue;
            const auto state = states.find(index);
            if (state != states.end() && integerOf(state->second) == statusSelf) {
                topology.ownMACs.insert(mac);
                continue;
            }
            if (*bridgePort <= 0 || topology.macPorts.count(mac)) continue;
            topology.macPorts[mac] = switchread::interfaceOf(bridge, *bridgePort);
        }
    };
    learn(session.walk(dot1dTpFdbPort, kFdbRows), session.walk(dot1dTpFdbStatus, kFdbRows));
    learn(session.walk(dot1qTpFdbPort, kFdbRows), session.walk(dot1qTpFdbStatus, kFdbRows));

    // LLDP: rows indexed by time mark, local port and remote index.
    const auto key = [](const SNMPOIDArcs& index) { return std::make_tuple(index[0], index[1], index[2]); };
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::string> managementIP;
    for (const auto& [index, value] : session.walk(lldpRemManAddrIfSubtype)) {
        // ... remote index, address subtype (1: IPv4), address length, address bytes
        if (index.size() != 9 || index[3] != 1 || index[4] != 4) continue;
        if (index[5] > 255 || index[6] > 255 || index[7] > 255 || index[8] > 255) continue;
        const auto k = key(index);
        if (!managementIP.count(k))
            managementIP[k] = std::to_string(index[5]) + "." + std::to_string(index[6]) + "." + std::to_string(index[7]) +
                              "." + std::to_string(index[8]);
    }
    const auto& chassisSubtype = session.walk(lldpRemChassisIdSubtype);
    const auto& chassisID = session.walk(lldpRemChassisId);
    const auto& portID = session.walk(lldpRemPortId);
    const auto& sysName = session.walk(lldpRemSysName);
    std::set<SNMPOIDArcs> rows;
    for (const auto* column : {&chassisID, &portID, &sysName})
        for (const auto& [index, value] : *column)
            if (index.size() == 3) rows.insert(index);
    for (const auto& index : rows) {
        SwitchTopology::Neighbor neighbor;
        neighbor.port = index[1];
        if (const auto it = sysName.find(index); it != sysName.end()) neighbor.systemName = textOf(it->second);
        if (const auto it = portID.find(index); it != portID.end()) neighbor.portID = identifierText(it->second);
        const auto subtype = chassisSubtype.find(index);
        const auto chassis = chassisID.find(index);
        if (subtype != chassisSubtype.end() && integerOf(subtype->second) == 4 && chassis != chassisID.end() &&
            chassis->second.bytes().size() == 6)
            neighbor.chassisMAC = macText(chassis->second.bytes());
        if (const auto it = managementIP.find(key(index)); it != managementIP.end()) neighbor.managementIP = it->second;
        topology.neighbors.push_back(std::move(neighbor));
    }
    return topology;
}

}  // namespace qv
