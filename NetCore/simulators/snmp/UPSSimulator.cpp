#include "NetCore/simulators/snmp/UPSSimulator.h"

#include "NetCore/simulators/snmp/SimulatedAgent.h"
#include "NetCore/simulators/snmp/SimulatedGroups.h"
#include "NetCore/simulators/snmp/SimulatedMIB.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

namespace G = SimulatedGroups;

const SNMPOIDArcs upsMIB = mibOID("1.3.6.1.2.1.33.1");
const SNMPOIDArcs wellKnownAlarms = mibOID("1.3.6.1.2.1.33.1.6.3");
const SNMPOIDArcs quickBatteryTest = mibOID("1.3.6.1.2.1.33.1.7.7.3");

constexpr double uptimeAtStart = 41 * 86400 + 5 * 3600;
constexpr int lines = 3;

// UPS-MIB numbers
constexpr int batteryNormal = 2, batteryLow = 3;
constexpr int sourceNormal = 3, sourceBypass = 4, sourceBattery = 5;
constexpr std::uint32_t alarmOnBattery = 2, alarmLowBattery = 3, alarmOverload = 8, alarmOnBypass = 9;

std::uint32_t ticks(double seconds) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::max(seconds, 0.0) * 100) & 0xFFFFFFFFull);
}

double secondsSince(const std::optional<Clock::MonotonicTime>& since, Clock::MonotonicTime now) {
    if (!since) return 0;
    return std::max(0.0, toSeconds(now - *since));
}

}  // namespace

UPSSimulator::UPSSimulator(std::uint16_t agentPort) : agentPort_(agentPort), started_(clock().monotonicNow()) {
    agent_ = std::make_unique<SimulatedAgent>([this](std::span<const std::uint8_t> datagram) { return handle(datagram); });
}

UPSSimulator::~UPSSimulator() { stop(); }

void UPSSimulator::run() {
    {
        std::lock_guard lock(mutex_);
        if (running_) return;
    }
    agent_->start(agentPort_);
    std::lock_guard lock(mutex_);
    running_ = true;
}

void UPSSimulator::stop() {
    agent_->stop();
    std::lock_guard lock(mutex_);
    running_ = false;
}

bool UPSSimulator::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::uint16_t UPSSimulator::boundPort() const { return agent_->boundPort(); }

UPSSimulator::Faults UPSSimulator::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void UPSSimulator::setFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    const auto now = clock().monotonicNow();
    const bool onBattery = faults.onBattery || faults.lowBattery;
    if (!onBattery)
        batterySince_.reset();
    else if (!batterySince_)
        batterySince_ = now;
    if (!faults.overload)
        overloadSince_.reset();
    else if (!overloadSince_)
        overloadSince_ = now;
    if (!faults.bypass)
        bypassSince_.reset();
    else if (!bypassSince_)
        bypassSince_ = now;
    faults_ = faults;
}

SimulatedMIB UPSSimulator::snapshot() const {
    std::lock_guard lock(mutex_);
    return buildLocked();
}

std::optional<std::vector<std::uint8_t>> UPSSimulator::handle(std::span<const std::uint8_t> datagram) {
    std::lock_guard lock(mutex_);
    if (faults_.offline) return std::nullopt;
    return SimulatedAgent::answer(datagram, community, [this] { return buildLocked(); });
}

SimulatedMIB UPSSimulator::buildLocked() const {
    SimulatedMIB mib;
    const auto now = clock().monotonicNow();
    const double elapsed = std::max(0.0, toSeconds(now - started_));
    const double uptime = uptimeAtStart + elapsed;
    // sysUpTime at a moment of the program clock, for the alarm table.
    const auto uptimeAt = [&](Clock::MonotonicTime moment) { return ticks(uptimeAtStart + toSeconds(moment - started_)); };

    const bool onBattery = faults_.onBattery || faults_.lowBattery;
    const double batterySeconds = secondsSince(batterySince_, now);
    double charge = 100;
    double minutes = 42;
    if (faults_.lowBattery) {
        charge = 18;
        minutes = 4;
    } else if (faults_.onBattery) {
        charge = std::max(20.0, 100 - std::floor(batterySeconds / 12));
        minutes = std::max(5.0, 38 - std::floor(batterySeconds / 30));
    }
    int source = sourceNormal;
    if (onBattery)
        source = sourceBattery;
    else if (faults_.bypass)
        source = sourceBypass;
    const double loads[lines] = {faults_.overload ? 104.0 : 38, faults_.overload ? 107.0 : 42, faults_.overload ? 110.0 : 35};

    G::addSystem(mib, {"SIM USV 10 kVA – UPS-MIB (Simulator)", mibOID("1.3.6.1.4.1.8072.3.2.10"), ticks(uptime), "Technik",
                       "SIM USV", "Technikraum", 72});

    // upsIdent
    mib.add(upsMIB, {1, 1, 0}, SNMPWireValue::octets("Quorvantis Simulator"));
    mib.add(upsMIB, {1, 2, 0}, SNMPWireValue::octets("SIM USV 10 kVA 3/3"));
    mib.add(upsMIB, {1, 3, 0}, SNMPWireValue::octets("1.4.2"));
    mib.add(upsMIB, {1, 4, 0}, SNMPWireValue::octets("UPS-MIB Simulator 1.0"));
    mib.add(upsMIB, {1, 5, 0}, SNMPWireValue::octets("SIM USV"));
    mib.add(upsMIB, {1, 6, 0}, SNMPWireValue::octets("Licht-Racks FOH"));

    // upsBattery
    mib.add(upsMIB, {2, 1, 0}, SNMPWireValue::integer(faults_.lowBattery ? batteryLow : batteryNormal));
    mib.add(upsMIB, {2, 2, 0}, SNMPWireValue::integer(G::whole(std::floor(batterySeconds))));
    mib.add(upsMIB, {2, 3, 0}, SNMPWireValue::integer(G::whole(minutes)));
    mib.add(upsMIB, {2, 4, 0}, SNMPWireValue::integer(G::whole(charge)));
    mib.add(upsMIB, {2, 5, 0}, SNMPWireValue::integer(G::whole((onBattery ? 2080 : 2190) + 4 * G::wobble(elapsed, 50, 1))));  // 0.1 V
    mib.add(upsMIB, {2, 6, 0}, SNMPWireValue::integer(onBattery ? -420 : 0));  // 0.1 A
    mib.add(upsMIB, {2, 7, 0}, SNMPWireValue::integer(G::whole(24 + 0.6 * G::wobble(elapsed, 300, 2))));

    // upsInput
    mib.add(upsMIB, {3, 1, 0}, SNMPWireValue::counter32(onBattery ? 1 : 0));
    mib.add(upsMIB, {3, 2, 0}, SNMPWireValue::integer(lines));
    for (std::uint32_t line = 1; line <= lines; ++line) {
        const double volts = onBattery ? 0 : 231 + 2 * G::wobble(elapsed, 40 + 3.0 * line, line);
        mib.add(upsMIB, {3, 3, 1, 1, line}, SNMPWireValue::integer(line));
        mib.add(upsMIB, {3, 3, 1, 2, line}, SNMPWireValue::integer(onBattery ? 0 : 500));  // 0.1 Hz
        mib.add(upsMIB, {3, 3, 1, 3, line}, SNMPWireValue::integer(G::whole(volts)));
        mib.add(upsMIB, {3, 3, 1, 4, line}, SNMPWireValue::integer(onBattery ? 0 : G::whole(loads[line - 1] * 1.45)));
        mib.add(upsMIB, {3, 3, 1, 5, line}, SNMPWireValue::integer(onBattery ? 0 : G::whole(loads[line - 1] * 30)));
    }

    // upsOutput
    mib.add(upsMIB, {4, 1, 0}, SNMPWireValue::integer(source));
    mib.add(upsMIB, {4, 2, 0}, SNMPWireValue::integer(500));
    mib.add(upsMIB, {4, 3, 0}, SNMPWireValue::integer(lines));
    for (std::uint32_t line = 1; line <= lines; ++line) {
        const double load = loads[line - 1];
        mib.add(upsMIB, {4, 4, 1, 1, line}, SNMPWireValue::integer(line));
        mib.add(upsMIB, {4, 4, 1, 2, line}, SNMPWireValue::integer(230));
        mib.add(upsMIB, {4, 4, 1, 3, line}, SNMPWireValue::integer(G::whole(load * 1.45)));  // 0.1 A
        mib.add(upsMIB, {4, 4, 1, 4, line}, SNMPWireValue::integer(G::whole(load * 30)));          // W
        mib.add(upsMIB, {4, 4, 1, 5, line}, SNMPWireValue::integer(G::whole(load)));
    }

    // upsBypass
    mib.add(upsMIB, {5, 1, 0}, SNMPWireValue::integer(onBattery ? 0 : 500));
    mib.add(upsMIB, {5, 2, 0}, SNMPWireValue::integer(lines));
    for (std::uint32_t line = 1; line <= lines; ++line) {
        mib.add(upsMIB, {5, 3, 1, 1, line}, SNMPWireValue::integer(line));
        mib.add(upsMIB, {5, 3, 1, 2, line}, SNMPWireValue::integer(onBattery ? 0 : 230));
    }

    // upsAlarm
    std::vector<std::pair<std::uint32_t, std::uint32_t>> alarms;  // well-known alarm, sysUpTime when raised
    if (onBattery) alarms.emplace_back(alarmOnBattery, uptimeAt(*batterySince_));
    if (faults_.lowBattery) alarms.emplace_back(alarmLowBattery, uptimeAt(*batterySince_));
    if (faults_.overload) alarms.emplace_back(alarmOverload, uptimeAt(*overloadSince_));
    if (faults_.bypass && !onBattery) alarms.emplace_back(alarmOnBypass, uptimeAt(*bypassSince_));
    mib.add(upsMIB, {6, 1, 0}, SNMPWireValue::gauge32(static_cast<std::uint32_t>(alarms.size())));
    for (std::size_t k = 0; k < alarms.size(); ++k) {
        const auto id = static_cast<std::uint32_t>(k + 1);
        mib.add(upsMIB, {6, 2, 1, 1, id}, SNMPWireValue::integer(id));
        mib.add(upsMIB, {6, 2, 1, 2, id}, SNMPWireValue::oid(mibOID(wellKnownAlarms, {alarms[k].first})));
        mib.add(upsMIB, {6, 2, 1, 3, id}, SNMPWireValue::timeTicks(alarms[k].second));
    }

    // upsTest: the last self-test passed
    mib.add(upsMIB, {7, 1, 0}, SNMPWireValue::oid(quickBatteryTest));
    mib.add(upsMIB, {7, 2, 0}, SNMPWireValue::integer(1));
    mib.add(upsMIB, {7, 3, 0}, SNMPWireValue::integer(1));  // donePass
    mib.add(upsMIB, {7, 4, 0}, SNMPWireValue::octets("Selbsttest bestanden"));
    mib.add(upsMIB, {7, 5, 0}, SNMPWireValue::timeTicks(ticks(uptimeAtStart - 6 * 86400)));
    mib.add(upsMIB, {7, 6, 0}, SNMPWireValue::integer(12));

    // upsConfig
    mib.add(upsMIB, {9, 1, 0}, SNMPWireValue::integer(230));
    mib.add(upsMIB, {9, 2, 0}, SNMPWireValue::integer(500));
    mib.add(upsMIB, {9, 3, 0}, SNMPWireValue::integer(230));
    mib.add(upsMIB, {9, 4, 0}, SNMPWireValue::integer(500));
    mib.add(upsMIB, {9, 5, 0}, SNMPWireValue::integer(10000));
    mib.add(upsMIB, {9, 6, 0}, SNMPWireValue::integer(9000));
    mib.add(upsMIB, {9, 7, 0}, SNMPWireValue::integer(3));
    mib.add(upsMIB, {9, 8, 0}, SNMPWireValue::integer(1));
    mib.finish();
    return mib;
}

}  // namespace qv
