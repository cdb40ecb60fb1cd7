#include "NetCore/simulators/snmp/SimulatedGroups.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::SimulatedGroups {

namespace {
const SNMPOIDArcs systemGroup = mibOID("1.3.6.1.2.1.1");
const SNMPOIDArcs ifNumber = mibOID("1.3.6.1.2.1.2.1.0");
const SNMPOIDArcs ifEntry = mibOID("1.3.6.1.2.1.2.2.1");
const SNMPOIDArcs ifXEntry = mibOID("1.3.6.1.2.1.31.1.1.1");

std::uint32_t low32(std::uint64_t value) { return static_cast<std::uint32_t>(value & 0xFFFFFFFFull); }
}  // namespace

void addSystem(SimulatedMIB& mib, const System& system) {
    mib.add(systemGroup, {1, 0}, SNMPWireValue::octets(system.descr));
    mib.add(systemGroup, {2, 0}, SNMPWireValue::oid(system.objectID));
    mib.add(systemGroup, {3, 0}, SNMPWireValue::timeTicks(system.uptimeTicks));
    mib.add(systemGroup, {4, 0}, SNMPWireValue::octets(system.contact));
    mib.add(systemGroup, {5, 0}, SNMPWireValue::octets(system.name));
    mib.add(systemGroup, {6, 0}, SNMPWireValue::octets(system.location));
    mib.add(systemGroup, {7, 0}, SNMPWireValue::integer(system.services));
}

void addInterfaces(SimulatedMIB& mib, const std::vector<Interface>& interfaces) {
    mib.add(ifNumber, SNMPWireValue::integer(static_cast<std::int64_t>(interfaces.size())));
    for (const auto& port : interfaces) {
        const std::uint32_t i = port.index;
        const std::uint64_t bits = port.speedMbit * 1'000'000ull;
        mib.add(ifEntry, {1, i}, SNMPWireValue::integer(i));
        mib.add(ifEntry, {2, i}, SNMPWireValue::octets(port.descr));
        mib.add(ifEntry, {3, i}, SNMPWireValue::integer(port.type));
        mib.add(ifEntry, {4, i}, SNMPWireValue::integer(port.mtu));
        mib.add(ifEntry, {5, i}, SNMPWireValue::gauge32(bits > 0xFFFFFFFFull ? 0xFFFFFFFFu : low32(bits)));
        mib.add(ifEntry, {6, i},
                port.mac ? SNMPWireValue::octets(std::span<const std::uint8_t>(*port.mac)) : SNMPWireValue::octets(""));
        mib.add(ifEntry, {7, i}, SNMPWireValue::integer(port.adminUp ? 1 : 2));
        mib.add(ifEntry, {8, i}, SNMPWireValue::integer(port.operUp ? 1 : 2));
        mib.add(ifEntry, {9, i}, SNMPWireValue::timeTicks(port.lastChangeTicks));
        mib.add(ifEntry, {10, i}, SNMPWireValue::counter32(low32(port.inOctets)));
        mib.add(ifEntry, {11, i}, SNMPWireValue::counter32(low32(port.inUcast)));
        mib.add(ifEntry, {12, i}, SNMPWireValue::counter32(low32(port.inMulticast + port.inBroadcast)));
        if (port.inDiscards) mib.add(ifEntry, {13, i}, SNMPWireValue::counter32(low32(*port.inDiscards)));
        mib.add(ifEntry, {14, i}, SNMPWireValue::counter32(low32(port.inErrors)));
        mib.add(ifEntry, {15, i}, SNMPWireValue::counter32(0));
        mib.add(ifEntry, {16, i}, SNMPWireValue::counter32(low32(port.outOctets)));
        mib.add(ifEntry, {17, i}, SNMPWireValue::counter32(low32(port.outUcast)));
        mib.add(ifEntry, {18, i}, SNMPWireValue::counter32(low32(port.outMulticast + port.outBroadcast)));
        if (port.outDiscards) mib.add(ifEntry, {19, i}, SNMPWireValue::counter32(low32(*port.outDiscards)));
        if (port.outErrors) mib.add(ifEntry, {20, i}, SNMPWireValue::counter32(low32(*port.outErrors)));

        mib.add(ifXEntry, {1, i}, SNMPWireValue::octets(port.name));
        mib.add(ifXEntry, {2, i}, SNMPWireValue::counter32(low32(port.inMulticast)));
        mib.add(ifXEntry, {3, i}, SNMPWireValue::counter32(low32(port.inBroadcast)));
        mib.add(ifXEntry, {4, i}, SNMPWireValue::counter32(low32(port.outMulticast)));
        mib.add(ifXEntry, {5, i}, SNMPWireValue::counter32(low32(port.outBroadcast)));
        mib.add(ifXEntry, {6, i}, SNMPWireValue::counter64(port.inOctets));
        mib.add(ifXEntry, {7, i}, SNMPWireValue::counter64(port.inUcast));
        mib.add(ifXEntry, {8, i}, SNMPWireValue::counter64(port.inMulticast));
        mib.add(ifXEntry, {9, i}, SNMPWireValue::counter64(port.inBroadcast));
        mib.add(ifXEntry, {10, i}, SNMPWireValue::counter64(port.outOctets));
        mib.add(ifXEntry, {11, i}, SNMPWireValue::counter64(port.outUcast));
        mib.add(ifXEntry, {12, i}, SNMPWireValue::counter64(port.outMulticast));
        mib.add(ifXEntry, {13, i}, SNMPWireValue::counter64(port.outBroadcast));
        mib.add(ifXEntry, {14, i}, SNMPWireValue::integer(2));  // ifLinkUpDownTrapEnable: disabled
        mib.add(ifXEntry, {15, i}, SNMPWireValue::gauge32(low32(std::min<std::uint64_t>(port.speedMbit, 0xFFFFFFFFull))));
        mib.add(ifXEntry, {16, i}, SNMPWireValue::integer(2));  // ifPromiscuousMode: false
        mib.add(ifXEntry, {17, i}, SNMPWireValue::integer(port.type == 24 ? 2 : 1));  // ifConnectorPresent
        mib.add(ifXEntry, {18, i}, SNMPWireValue::octets(port.alias));
        mib.add(ifXEntry, {19, i}, SNMPWireValue::timeTicks(0));
    }
}

std::uint32_t gauge(double value) {
    if (!std::isfinite(value) || value <= 0) return 0;
    if (value >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(std::llround(value));
}

std::int64_t whole(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int64_t>(std::llround(std::clamp(value, -1e15, 1e15)));
}

std::uint64_t count(double value) {
    if (!std::isfinite(value) || value <= 0) return 0;
    if (value >= 1.8e19) return ~0ull;
    return static_cast<std::uint64_t>(value);
}

double wobble(double seconds, double period, double seed) {
    if (period <= 0) return 0;
    return std::sin(2 * std::numbers::pi * seconds / period + seed);
}

}  // namespace qv::SimulatedGroups
