#include "NetCore/simulators/snmp/SwitchSimulator.h"

#include "NetCore/net/DottedIPv4.h"
#include "NetCore/simulators/SimulatorCenter.h"
#include "NetCore/simulators/snmp/SimulatedAgent.h"
#include "NetCore/simulators/snmp/SimulatedGroups.h"
#include "NetCore/simulators/snmp/SimulatedMIB.h"
#include "NetCore/snmp/SNMPClient.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

namespace G = SimulatedGroups;

const SNMPOIDArcs dot1dBase = mibOID("1.3.6.1.2.1.17.1");
const SNMPOIDArcs dot1dBasePortIfIndex = mibOID("1.3.6.1.2.1.17.1.4.1.2");
const SNMPOIDArcs dot1dStpPortState = mibOID("1.3.6.1.2.1.17.2.15.1.3");
const SNMPOIDArcs dot1dTpFdbEntry = mibOID("1.3.6.1.2.1.17.4.3.1");
const SNMPOIDArcs dot1qTpFdbPort = mibOID("1.3.6.1.2.1.17.7.1.2.2.1.2");
const SNMPOIDArcs dot1qVlanStaticEntry = mibOID("1.3.6.1.2.1.17.7.1.4.3.1");
const SNMPOIDArcs dot1qPvid = mibOID("1.3.6.1.2.1.17.7.1.4.5.1.1");
const SNMPOIDArcs lldpLocal = mibOID("1.0.8802.1.1.2.1.3");
const SNMPOIDArcs lldpLocPortEntry = mibOID("1.0.8802.1.1.2.1.3.7.1");
const SNMPOIDArcs lldpRemEntry = mibOID("1.0.8802.1.1.2.1.4.1.1");
const SNMPOIDArcs lldpRemManAddrEntry = mibOID("1.0.8802.1.1.2.1.4.2.1");
const SNMPOIDArcs pethPsePortEntry = mibOID("1.3.6.1.2.1.105.1.1.1");
const SNMPOIDArcs pethMainPseEntry = mibOID("1.3.6.1.2.1.105.1.3.1.1");
const SNMPOIDArcs portPowerMilliwatts = mibOID("1.3.6.1.4.1.4413.1.1.15.1.1.1.2");
const SNMPOIDArcs entPhysicalEntry = mibOID("1.3.6.1.2.1.47.1.1.1.1");
const SNMPOIDArcs entPhySensorEntry = mibOID("1.3.6.1.2.1.99.1.1.1");
const SNMPOIDArcs entStateOper = mibOID("1.3.6.1.2.1.131.1.1.1.3");
const SNMPOIDArcs boxFanEntry = mibOID("1.3.6.1.4.1.4413.1.1.43.1.6.1");
const SNMPOIDArcs boxPowerEntry = mibOID("1.3.6.1.4.1.4413.1.1.43.1.7.1");
const SNMPOIDArcs boxTempEntry = mibOID("1.3.6.1.4.1.4413.1.1.43.1.8.1");
const SNMPOIDArcs hrProcessorLoad = mibOID("1.3.6.1.2.1.25.3.3.1.2");

constexpr double flapHalfPeriod = 5;  // seconds up, then as long down
constexpr double crcErrorsPerSecond = 15;
constexpr double discardsPerSecond = 0.05;
constexpr double overloadDiscardsPerSecond = 2;
constexpr double floodMulticastPerSecond = 45000;
constexpr double overTempRise = 30;
constexpr double averagePacketBytes = 800;
constexpr std::uint32_t lastChangeAtBoot = 12000;  // links came up 120 s after the device started

using MAC = std::array<std::uint8_t, 6>;

SNMPWireValue macValue(const MAC& mac) { return SNMPWireValue::octets(std::span<const std::uint8_t>(mac)); }

MAC portMAC(const MAC& base, std::size_t port) {
    MAC mac = base;
    const unsigned sum = mac[5] + static_cast<unsigned>(port) + 1;
    mac[5] = static_cast<std::uint8_t>(sum & 0xFF);
    mac[4] = static_cast<std::uint8_t>(mac[4] + (sum >> 8));
    return mac;
}

SNMPOIDArcs macIndex(const MAC& mac) { return SNMPOIDArcs(mac.begin(), mac.end()); }

// PortList: one bit per bridge port, port 1 in the top bit of the first byte.
std::string portList(std::size_t ports, const std::vector<std::size_t>& members) {
    std::string bits((ports + 7) / 8, '\0');
    for (const std::size_t member : members) bits[member / 8] = static_cast<char>(bits[member / 8] | (0x80 >> (member % 8)));
    return bits;
}

int poeClass(double watts) {  // pethPsePortPowerClassifications: class0 (1) … class4 (5)
    if (watts <= 3.84) return 2;
    if (watts <= 6.49) return 3;
    if (watts <= 12.95) return 4;
    return 5;
}

std::uint32_t ticks(double seconds) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::max(seconds, 0.0) * 100) & 0xFFFFFFFFull);
}

}  // namespace

SwitchSimulator::SwitchSimulator(Model model)
    : model_(std::move(model)), started_(clock().monotonicNow()), counters_(model_.ports.size()) {
    agent_ = std::make_unique<SimulatedAgent>([this](std::span<const std::uint8_t> datagram) { return handle(datagram); });
}

SwitchSimulator::~SwitchSimulator() { stop(); }

void SwitchSimulator::run() {
    {
        std::lock_guard lock(mutex_);
        if (running_) return;
    }
    {
        // A fresh start: the counters begin where a device up for `uptimeAtStart` would stand.
        std::lock_guard lock(mutex_);
        started_ = clock().monotonicNow();
        advancedTo_ = 0;
        for (std::size_t i = 0; i < model_.ports.size(); ++i) {
            const auto& port = model_.ports[i];
            auto& c = counters_[i];
            c = PortCounters{};
            if (port.speedMbit <= 0) continue;
            const double seconds = model_.uptimeAtStart * (0.55 + 0.05 * static_cast<double>(i % 5));
            c.inOctets = port.inMbit * 125000 * seconds;
            c.outOctets = port.outMbit * 125000 * seconds;
            c.inUcast = c.inOctets / averagePacketBytes;
            c.outUcast = c.outOctets / averagePacketBytes;
            c.inMulticast = port.multicastPerSecond * seconds;
            c.outMulticast = port.multicastPerSecond * 0.8 * seconds;
            c.inBroadcast = 2 * seconds;
            c.outBroadcast = 3 * seconds;
            c.inDiscards = discardsPerSecond * seconds;
            c.wasUp = true;
        }
    }
    agent_->start(model_.port);
    std::lock_guard lock(mutex_);
    running_ = true;
    if (model_.ip.starts_with("127.")) SNMPClient::redirect(model_.ip, agent_->boundPort());
    SimulatorCenter::setPingAnswer(model_.ip, !faults_.offline);
}

void SwitchSimulator::stop() {
    agent_->stop();
    std::lock_guard lock(mutex_);
    if (running_ && model_.ip.starts_with("127.")) SNMPClient::removeRedirect(model_.ip);
    if (running_) SimulatorCenter::removePing(model_.ip);
    running_ = false;
}

bool SwitchSimulator::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::uint16_t SwitchSimulator::boundPort() const { return agent_->boundPort(); }

bool SwitchSimulator::answersPing() const {
    std::lock_guard lock(mutex_);
    return running_ && !faults_.offline;
}

SwitchSimulator::Faults SwitchSimulator::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void SwitchSimulator::setFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    // The counters run up to now under the old faults, so a change never rewrites the past.
    advanceLocked(elapsedLocked());
    faults_ = faults;
    if (running_) SimulatorCenter::setPingAnswer(model_.ip, !faults_.offline);
}

SimulatedMIB SwitchSimulator::snapshot() {
    std::lock_guard lock(mutex_);
    const double elapsed = elapsedLocked();
    advanceLocked(elapsed);
    return buildLocked(elapsed);
}

std::optional<std::vector<std::uint8_t>> SwitchSimulator::handle(std::span<const std::uint8_t> datagram) {
    std::lock_guard lock(mutex_);
    if (faults_.offline) return std::nullopt;
    const std::string_view expected = faults_.wrongCommunity ? changedCommunity : community;
    return SimulatedAgent::answer(datagram, expected, [this] {
        const double elapsed = elapsedLocked();
        advanceLocked(elapsed);
        return buildLocked(elapsed);
    });
}

double SwitchSimulator::elapsedLocked() const {
    return std::max(0.0, toSeconds(clock().monotonicNow() - started_));
}

bool SwitchSimulator::linkUpLocked(std::size_t port, double elapsed) const {
    if (model_.ports[port].speedMbit <= 0) return false;
    const auto index = static_cast<int>(port);
    if (faults_.portDown && index == model_.linkDownPort) return false;
    if (faults_.flapping && index == model_.flappingPort)
        return static_cast<long long>(std::floor(elapsed / flapHalfPeriod)) % 2 == 0;
    return true;
}

int SwitchSimulator::speedLocked(std::size_t port, double elapsed) const {
    if (!linkUpLocked(port, elapsed)) return 0;
    if (faults_.speedDrop && static_cast<int>(port) == model_.speedDropPort) return 100;
    return model_.ports[port].speedMbit;
}

void SwitchSimulator::advanceLocked(double elapsed) {
    const double dt = elapsed - advancedTo_;
    if (dt <= 0) return;
    for (std::size_t i = 0; i < model_.ports.size(); ++i) {
        const auto& port = model_.ports[i];
        auto& c = counters_[i];
        const bool up = linkUpLocked(i, elapsed);
        if (up != c.wasUp) {
            c.wasUp = up;
            c.lastChange = model_.uptimeAtStart + elapsed;
        }
        if (!up) continue;
        const int index = static_cast<int>(i);
        const double speed = speedLocked(i, elapsed);
        const double swing = 1 + 0.15 * G::wobble(elapsed, 60 + 7.0 * static_cast<double>(i), static_cast<double>(i));
        double inMbit = std::min(port.inMbit * swing, speed * 0.95);
        double outMbit = std::min(port.outMbit * swing, speed * 0.95);
        const bool overloaded = faults_.uplinkOverload && index == model_.uplinkPort;
        if (overloaded) inMbit = outMbit = speed * 0.98;
        double multicast = port.multicastPerSecond * swing;
        if (faults_.multicastFlood) multicast += floodMulticastPerSecond;

        c.inOctets += inMbit * 125000 * dt;
        c.outOctets += outMbit * 125000 * dt;
        c.inUcast += inMbit * 125000 / averagePacketBytes * dt;
        c.outUcast += outMbit * 125000 / averagePacketBytes * dt;
        c.inMulticast += multicast * dt;
        c.outMulticast += (port.multicastPerSecond * 0.8 * swing + (faults_.multicastFlood ? floodMulticastPerSecond : 0)) * dt;
        c.inBroadcast += 2 * dt;
        c.outBroadcast += 3 * dt;
        if (faults_.crcErrors && index == model_.crcPort) c.inErrors += crcErrorsPerSecond * dt;
        c.inDiscards += (overloaded ? overloadDiscardsPerSecond : discardsPerSecond) * dt;
    }
    advancedTo_ = elapsed;
}

SimulatedMIB SwitchSimulator::buildLocked(double elapsed) {
    SimulatedMIB mib;
    const double uptime = model_.uptimeAtStart + elapsed;
    const std::size_t portCount = model_.ports.size();

    G::addSystem(mib, {model_.sysDescr, mibOID(model_.sysObjectID), ticks(uptime), "Technik", model_.name, "FOH", 2});

    // Interfaces
    std::vector<G::Interface> interfaces;
    interfaces.reserve(portCount);
    std::vector<bool> up(portCount);
    for (std::size_t i = 0; i < portCount; ++i) {
        const auto& port = model_.ports[i];
        const auto& c = counters_[i];
        up[i] = linkUpLocked(i, elapsed);
        G::Interface face;
        face.index = static_cast<std::uint32_t>(i + 1);
        face.descr = model_.modelName + " " + port.name;
        face.name = port.name;
        face.alias = port.alias;
        face.speedMbit = static_cast<std::uint64_t>(speedLocked(i, elapsed));
        face.mac = portMAC(model_.baseMAC, i);
        face.operUp = up[i];
        face.lastChangeTicks = c.lastChange > 0 ? ticks(c.lastChange) : (port.speedMbit > 0 ? lastChangeAtBoot : 0);
        face.inOctets = G::count(c.inOctets);
        face.outOctets = G::count(c.outOctets);
        face.inUcast = G::count(c.inUcast);
        face.outUcast = G::count(c.outUcast);
        face.inMulticast = G::count(c.inMulticast);
        face.outMulticast = G::count(c.outMulticast);
        face.inBroadcast = G::count(c.inBroadcast);
        face.outBroadcast = G::count(c.outBroadcast);
        face.inErrors = G::count(c.inErrors);
        if (!faults_.noDiscards) {
            const std::uint64_t discards = G::count(c.inDiscards);
            face.inDiscards = discards;
            if (!faults_.noOutDiscards) face.outDiscards = discards / 2;
            face.outErrors = face.inErrors / 3;
        }
        interfaces.push_back(std::move(face));
    }
    G::addInterfaces(mib, interfaces);

    // Bridge: base, spanning tree, forwarding database
    mib.add(dot1dBase, {1, 0}, macValue(model_.baseMAC));
    mib.add(dot1dBase, {2, 0}, SNMPWireValue::integer(static_cast<std::int64_t>(portCount)));
    mib.add(dot1dBase, {3, 0}, SNMPWireValue::integer(2));  // transparent-only
    for (std::size_t i = 0; i < portCount; ++i) {
        const auto bridgePort = static_cast<std::uint32_t>(i + 1);
        mib.add(dot1dBasePortIfIndex, {bridgePort}, SNMPWireValue::integer(bridgePort));
        int state = up[i] ? 5 : 1;  // forwarding, disabled
        if (up[i] && faults_.stpBlocked && static_cast<int>(i) == model_.stpPort) state = 2;  // blocking
        mib.add(dot1dStpPortState, {bridgePort}, SNMPWireValue::integer(state));
    }
    for (std::size_t i = 0; i < portCount; ++i) {
        if (!up[i]) continue;
        const auto& port = model_.ports[i];
        std::vector<MAC> macs = port.learnedMACs;
        if (port.neighbor) macs.insert(macs.begin(), port.neighbor->chassisMAC);
        const auto bridgePort = static_cast<std::uint32_t>(i + 1);
        for (const auto& mac : macs) {
            const SNMPOIDArcs index = macIndex(mac);
            mib.add(mibOID(dot1dTpFdbEntry, {1}), index, macValue(mac));
            mib.add(mibOID(dot1dTpFdbEntry, {2}), index, SNMPWireValue::integer(bridgePort));
            mib.add(mibOID(dot1dTpFdbEntry, {3}), index, SNMPWireValue::integer(3));  // learned
            SNMPOIDArcs qIndex{static_cast<std::uint32_t>(port.pvid)};
            qIndex.insert(qIndex.end(), index.begin(), index.end());
            mib.add(dot1qTpFdbPort, qIndex, SNMPWireValue::integer(bridgePort));
        }
    }

    // VLANs
    for (const auto& [vid, vlanName] : model_.vlans) {
        std::vector<std::size_t> egress, untagged;
        for (std::size_t i = 0; i < portCount; ++i) {
            const auto& port = model_.ports[i];
            const bool tagged = std::find(port.tagged.begin(), port.tagged.end(), vid) != port.tagged.end();
            if (port.pvid == vid) untagged.push_back(i);
            if (port.pvid == vid || tagged) egress.push_back(i);
        }
        const auto v = static_cast<std::uint32_t>(vid);
        mib.add(dot1qVlanStaticEntry, {1, v}, SNMPWireValue::octets(vlanName));
        mib.add(dot1qVlanStaticEntry, {2, v}, SNMPWireValue::octets(portList(portCount, egress)));
        mib.add(dot1qVlanStaticEntry, {3, v}, SNMPWireValue::octets(portList(portCount, {})));
        mib.add(dot1qVlanStaticEntry, {4, v}, SNMPWireValue::octets(portList(portCount, untagged)));
        mib.add(dot1qVlanStaticEntry, {5, v}, SNMPWireValue::integer(1));  // active
    }
    for (std::size_t i = 0; i < portCount; ++i)
        mib.add(dot1qPvid, {static_cast<std::uint32_t>(i + 1)}, SNMPWireValue::gauge32(static_cast<std::uint32_t>(model_.ports[i].pvid)));

    // LLDP
    mib.add(lldpLocal, {1, 0}, SNMPWireValue::integer(4));  // chassis id is a MAC address
    mib.add(lldpLocal, {2, 0}, macValue(model_.baseMAC));
    mib.add(lldpLocal, {3, 0}, SNMPWireValue::octets(model_.name));
    mib.add(lldpLocal, {4, 0}, SNMPWireValue::octets(model_.sysDescr));
    for (std::size_t i = 0; i < portCount; ++i) {
        const auto n = static_cast<std::uint32_t>(i + 1);
        mib.add(lldpLocPortEntry, {2, n}, SNMPWireValue::integer(5));  // interface name
        mib.add(lldpLocPortEntry, {3, n}, SNMPWireValue::octets(model_.ports[i].name));
        mib.add(lldpLocPortEntry, {4, n}, SNMPWireValue::octets(model_.ports[i].alias));
    }
    for (std::size_t i = 0; i < portCount; ++i) {
        const auto& neighbor = model_.ports[i].neighbor;
        if (!up[i] || !neighbor) continue;
        const auto n = static_cast<std::uint32_t>(i + 1);
        mib.add(lldpRemEntry, {4, 0, n, 1}, SNMPWireValue::integer(4));
        mib.add(lldpRemEntry, {5, 0, n, 1}, macValue(neighbor->chassisMAC));
        mib.add(lldpRemEntry, {6, 0, n, 1}, SNMPWireValue::integer(5));
        mib.add(lldpRemEntry, {7, 0, n, 1}, SNMPWireValue::octets(neighbor->portID));
        mib.add(lldpRemEntry, {8, 0, n, 1}, SNMPWireValue::octets(neighbor->portID));
        mib.add(lldpRemEntry, {9, 0, n, 1}, SNMPWireValue::octets(neighbor->systemName));
        mib.add(lldpRemEntry, {10, 0, n, 1}, SNMPWireValue::octets(neighbor->systemDescription));
        if (const auto address = DottedIPv4::parse(neighbor->managementIP)) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&*address);  // network order
            const SNMPOIDArcs index{0, n, 1, 1, 4, bytes[0], bytes[1], bytes[2], bytes[3]};
            mib.add(mibOID(lldpRemManAddrEntry, {3}), index, SNMPWireValue::integer(2));  // ifIndex
            mib.add(mibOID(lldpRemManAddrEntry, {4}), index, SNMPWireValue::integer(0));
        }
    }

    // Power over Ethernet
    double drawn = 0;
    for (std::size_t i = 0; i < portCount; ++i) {
        const auto& port = model_.ports[i];
        if (!port.poeCapable) continue;
        const auto n = static_cast<std::uint32_t>(i + 1);
        const bool delivering = up[i] && port.poeWatts.has_value();
        const double watts =
            delivering ? *port.poeWatts * (1 + 0.04 * G::wobble(elapsed, 45, static_cast<double>(i))) : 0.0;
        drawn += watts;
        mib.add(pethPsePortEntry, {3, 1, n}, SNMPWireValue::integer(1));
        mib.add(pethPsePortEntry, {6, 1, n}, SNMPWireValue::integer(delivering ? 3 : 2));
        mib.add(pethPsePortEntry, {10, 1, n}, SNMPWireValue::integer(delivering ? poeClass(watts) : 1));
        mib.add(portPowerMilliwatts, {1, n}, SNMPWireValue::gauge32(G::gauge(watts * 1000)));
    }
    const double budget = faults_.poeBudget ? std::ceil(drawn / 0.97) : model_.poeBudgetW;
    mib.add(pethMainPseEntry, {2, 1}, SNMPWireValue::gauge32(G::gauge(budget)));
    mib.add(pethMainPseEntry, {3, 1}, SNMPWireValue::integer(1));  // on
    mib.add(pethMainPseEntry, {4, 1}, SNMPWireValue::gauge32(G::gauge(drawn)));
    mib.add(pethMainPseEntry, {5, 1}, SNMPWireValue::integer(90));

    // Environment: the chassis, power supplies, fans and temperature sensors.
    const auto entity = [&](std::uint32_t index, int physicalClass, const std::string& entityName, std::uint32_t parent,
                            int position) {
        mib.add(entPhysicalEntry, {2, index}, SNMPWireValue::octets(entityName));
        mib.add(entPhysicalEntry, {3, index}, SNMPWireValue::oid({0, 0}));
        mib.add(entPhysicalEntry, {4, index}, SNMPWireValue::integer(parent));
        mib.add(entPhysicalEntry, {5, index}, SNMPWireValue::integer(physicalClass));
        mib.add(entPhysicalEntry, {6, index}, SNMPWireValue::integer(position));
        mib.add(entPhysicalEntry, {7, index}, SNMPWireValue::octets(entityName));
        mib.add(entPhysicalEntry, {16, index}, SNMPWireValue::integer(physicalClass == 3 ? 2 : 1));
    };
    entity(1, 3, model_.modelName, 0, -1);
    mib.add(entPhysicalEntry, {10, 1}, SNMPWireValue::octets(model_.software));
    mib.add(entPhysicalEntry, {11, 1}, SNMPWireValue::octets(model_.serial));
    mib.add(entPhysicalEntry, {12, 1}, SNMPWireValue::octets(model_.vendor));
    mib.add(entPhysicalEntry, {13, 1}, SNMPWireValue::octets(model_.modelName));
    for (std::size_t k = 0; k < model_.powerSupplies.size(); ++k) {
        const auto index = static_cast<std::uint32_t>(10 + k + 1);
        const bool failed = faults_.psuFail && k == 1;
        entity(index, 6, model_.powerSupplies[k], 1, static_cast<int>(k + 1));
        mib.add(entStateOper, {index}, SNMPWireValue::integer(failed ? 2 : 3));
        mib.add(boxPowerEntry, {1, static_cast<std::uint32_t>(k + 1)}, SNMPWireValue::integer(static_cast<std::int64_t>(k + 1)));
        mib.add(boxPowerEntry, {2, static_cast<std::uint32_t>(k + 1)}, SNMPWireValue::integer(3));  // removable
        mib.add(boxPowerEntry, {3, static_cast<std::uint32_t>(k + 1)}, SNMPWireValue::integer(failed ? 3 : 2));
    }
    for (std::size_t k = 0; k < model_.fans.size(); ++k) {
        const auto index = static_cast<std::uint32_t>(20 + k + 1);
        const bool failed = faults_.fanFail && k == 1;
        const double rpm = failed ? 0 : model_.fans[k].second + 60 * G::wobble(elapsed, 90, static_cast<double>(k));
        entity(index, 7, model_.fans[k].first, 1, static_cast<int>(k + 1));
        mib.add(entStateOper, {index}, SNMPWireValue::integer(failed ? 2 : 3));
        mib.add(entPhySensorEntry, {1, index}, SNMPWireValue::integer(10));  // rpm
        mib.add(entPhySensorEntry, {2, index}, SNMPWireValue::integer(9));   // units
        mib.add(entPhySensorEntry, {3, index}, SNMPWireValue::integer(0));
        mib.add(entPhySensorEntry, {4, index}, SNMPWireValue::integer(G::whole(rpm)));
        mib.add(entPhySensorEntry, {5, index}, SNMPWireValue::integer(failed ? 3 : 1));  // nonoperational, ok
        const auto box = static_cast<std::uint32_t>(k + 1);
        mib.add(boxFanEntry, {1, box}, SNMPWireValue::integer(box));
        mib.add(boxFanEntry, {2, box}, SNMPWireValue::integer(2));  // fixed
        mib.add(boxFanEntry, {3, box}, SNMPWireValue::integer(failed ? 3 : 2));
        mib.add(boxFanEntry, {4, box}, SNMPWireValue::integer(G::whole(rpm)));
        mib.add(boxFanEntry, {5, box}, SNMPWireValue::integer(failed ? 0 : 45));
    }
    for (std::size_t k = 0; k < model_.temperatures.size(); ++k) {
        const auto index = static_cast<std::uint32_t>(30 + k + 1);
        const double celsius = model_.temperatures[k].second + (faults_.overTemp ? overTempRise : 0) +
                               0.8 * G::wobble(elapsed, 120, static_cast<double>(k));
        entity(index, 8, model_.temperatures[k].first, 1, static_cast<int>(k + 1));
        mib.add(entPhySensorEntry, {1, index}, SNMPWireValue::integer(8));  // celsius
        mib.add(entPhySensorEntry, {2, index}, SNMPWireValue::integer(9));
        mib.add(entPhySensorEntry, {3, index}, SNMPWireValue::integer(0));
        mib.add(entPhySensorEntry, {4, index}, SNMPWireValue::integer(G::whole(celsius)));
        mib.add(entPhySensorEntry, {5, index}, SNMPWireValue::integer(1));
        const auto box = static_cast<std::uint32_t>(k + 1);
        const int state = celsius < 60 ? 2 : celsius < 75 ? 3 : 4;  // normal, warning, critical
        mib.add(boxTempEntry, {1, box}, SNMPWireValue::integer(box));
        mib.add(boxTempEntry, {2, box}, SNMPWireValue::integer(1));
        mib.add(boxTempEntry, {3, box}, SNMPWireValue::integer(state));
        mib.add(boxTempEntry, {4, box}, SNMPWireValue::integer(G::whole(celsius)));
    }
    mib.add(hrProcessorLoad, {1},
            SNMPWireValue::integer(G::whole(model_.cpuPercent * (1 + 0.3 * G::wobble(elapsed, 40, 0.5)))));
    mib.finish();
    return mib;
}

}  // namespace qv
