#include "NetCore/simulators/snmp/UniFiAPSimulator.h"

#include "NetCore/simulators/SimulatorCenter.h"
#include "NetCore/simulators/snmp/SimulatedAgent.h"
#include "NetCore/simulators/snmp/SimulatedGroups.h"
#include "NetCore/simulators/snmp/SimulatedMIB.h"
#include "NetCore/snmp/SNMPClient.h"
#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

namespace G = SimulatedGroups;

const SNMPOIDArcs radioEntry = mibOID("1.3.6.1.4.1.41112.1.6.1.1.1");
const SNMPOIDArcs vapEntry = mibOID("1.3.6.1.4.1.41112.1.6.1.2.1");
const SNMPOIDArcs apSystem = mibOID("1.3.6.1.4.1.41112.1.6.3");

constexpr double uptimeAtStart = 5 * 86400 + 7 * 3600 + 12 * 60;
constexpr std::array<std::uint8_t, 6> mac{0x02, 0x55, 0x42, 0x00, 0x22, 0x00};

struct Network {
    const char* ssid;
    bool fiveGHz;
    int channel;
    double clients;  // typical number of stations
    double crowdedClients;
};

constexpr std::array<Network, 4> networks{{
    {"Show-Crew", false, 6, 7, 38},
    {"Tablets-MA", false, 6, 4, 27},
    {"Show-Crew", true, 44, 12, 12},
    {"Tablets-MA", true, 44, 5, 5},
}};

std::uint32_t ticks(double seconds) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::max(seconds, 0.0) * 100) & 0xFFFFFFFFull);
}

}  // namespace

UniFiAPSimulator::UniFiAPSimulator(std::uint16_t agentPort) : agentPort_(agentPort), started_(clock().monotonicNow()) {
    agent_ = std::make_unique<SimulatedAgent>([this](std::span<const std::uint8_t> datagram) { return handle(datagram); });
}

UniFiAPSimulator::~UniFiAPSimulator() { stop(); }

void UniFiAPSimulator::run() {
    {
        std::lock_guard lock(mutex_);
        if (running_) return;
        started_ = clock().monotonicNow();
    }
    agent_->start(agentPort_);
    std::lock_guard lock(mutex_);
    running_ = true;
    SNMPClient::redirect(std::string(ip), agent_->boundPort());
    SimulatorCenter::setPingAnswer(std::string(ip), !faults_.offline);
}

void UniFiAPSimulator::stop() {
    agent_->stop();
    std::lock_guard lock(mutex_);
    if (running_) SNMPClient::removeRedirect(std::string(ip));
    if (running_) SimulatorCenter::removePing(std::string(ip));
    running_ = false;
}

bool UniFiAPSimulator::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::uint16_t UniFiAPSimulator::boundPort() const { return agent_->boundPort(); }

bool UniFiAPSimulator::answersPing() const {
    std::lock_guard lock(mutex_);
    return running_ && !faults_.offline;
}

UniFiAPSimulator::Faults UniFiAPSimulator::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void UniFiAPSimulator::setFaults(const Faults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
    if (running_) SimulatorCenter::setPingAnswer(std::string(ip), !faults_.offline);
}

SimulatedMIB UniFiAPSimulator::snapshot() const {
    std::lock_guard lock(mutex_);
    return buildLocked();
}

std::optional<std::vector<std::uint8_t>> UniFiAPSimulator::handle(std::span<const std::uint8_t> datagram) {
    std::lock_guard lock(mutex_);
    if (faults_.offline) return std::nullopt;
    return SimulatedAgent::answer(datagram, community, [this] { return buildLocked(); });
}

SimulatedMIB UniFiAPSimulator::buildLocked() const {
    SimulatedMIB mib;
    const double elapsed = std::max(0.0, toSeconds(clock().monotonicNow() - started_));
    const double uptime = uptimeAtStart + elapsed;

    G::addSystem(mib, {"U6-Pro 6.6.77 (Simulator)", mibOID("1.3.6.1.4.1.41112.1.6"), ticks(uptime), "Technik",
                       std::string(name), "Bühne", 2});

    // Byte counters grow with the clients on air; the uplink carries the sum.
    const auto octets = [&](double mbit) { return G::count(mbit * 125000 * uptime); };
    std::vector<G::Interface> interfaces(3);
    interfaces[0].index = 1;
    interfaces[0].descr = interfaces[0].name = "eth0";
    interfaces[0].alias = "Uplink GigaCore Port 11";
    interfaces[0].speedMbit = 1000;
    interfaces[0].mac = mac;
    interfaces[0].operUp = true;
    interfaces[0].inOctets = octets(35);
    interfaces[0].outOctets = octets(22);
    interfaces[1].index = 2;
    interfaces[1].descr = interfaces[1].name = "wifi0";
    interfaces[1].type = 71;
    interfaces[1].speedMbit = 574;
    interfaces[1].operUp = true;
    interfaces[1].inOctets = octets(9);
    interfaces[1].outOctets = octets(14);
    interfaces[2].index = 3;
    interfaces[2].descr = interfaces[2].name = "wifi1";
    interfaces[2].type = 71;
    interfaces[2].speedMbit = faults_.radio5Off ? 0 : 2402;
    interfaces[2].operUp = !faults_.radio5Off;
    interfaces[2].adminUp = !faults_.radio5Off;
    interfaces[2].inOctets = octets(13);
    interfaces[2].outOctets = octets(21);
    for (auto& face : interfaces) {
        face.inUcast = face.inOctets / 900;
        face.outUcast = face.outOctets / 900;
        face.inDiscards = 0;
        face.outDiscards = 0;
        face.outErrors = 0;
    }
    G::addInterfaces(mib, interfaces);

    const auto radio = [&](std::uint32_t index, const char* radioName, const char* band, double use) {
        mib.add(radioEntry, {1, index}, SNMPWireValue::integer(index));
        mib.add(radioEntry, {2, index}, SNMPWireValue::octets(radioName));
        mib.add(radioEntry, {3, index}, SNMPWireValue::octets(band));
        mib.add(radioEntry, {6, index}, SNMPWireValue::integer(G::whole(use)));
    };
    radio(1, "wifi0", "ng", faults_.crowded ? 92 : 31 + 6 * G::wobble(elapsed, 200, 1));
    if (!faults_.radio5Off) radio(2, "wifi1", "na", 18 + 5 * G::wobble(elapsed, 200, 2));

    for (std::size_t k = 0; k < networks.size(); ++k) {
        const auto& network = networks[k];
        if (network.fiveGHz && faults_.radio5Off) continue;
        const auto index = static_cast<std::uint32_t>(k + 1);
        double stations = network.clients + 3 * G::wobble(elapsed, 240 + 30.0 * static_cast<double>(k), static_cast<double>(k));
        if (faults_.crowded && !network.fiveGHz) stations = network.crowdedClients + 2 * G::wobble(elapsed, 90, 0);
        std::array<std::uint8_t, 6> bssid = mac;
        bssid[5] = static_cast<std::uint8_t>(0x10 * (network.fiveGHz ? 2 : 1) + k);
        mib.add(vapEntry, {1, index}, SNMPWireValue::integer(index));
        mib.add(vapEntry, {2, index}, SNMPWireValue::octets(std::span<const std::uint8_t>(bssid)));
        mib.add(vapEntry, {4, index}, SNMPWireValue::integer(network.channel));
        mib.add(vapEntry, {6, index}, SNMPWireValue::octets(network.ssid));
        mib.add(vapEntry, {7, index}, SNMPWireValue::octets("ath" + std::to_string(k)));
        mib.add(vapEntry, {8, index}, SNMPWireValue::integer(std::max<std::int64_t>(0, G::whole(stations))));
        mib.add(vapEntry, {9, index}, SNMPWireValue::octets(network.fiveGHz ? "na" : "ng"));
        mib.add(vapEntry, {10, index}, SNMPWireValue::counter64(octets(2.5 * network.clients)));
        mib.add(vapEntry, {16, index}, SNMPWireValue::counter64(octets(4.0 * network.clients)));
        mib.add(vapEntry, {21, index}, SNMPWireValue::integer(1));  // up
    }
    mib.add(apSystem, {3, 0}, SNMPWireValue::octets("U6-Pro"));
    mib.add(apSystem, {6, 0}, SNMPWireValue::octets("6.6.77"));
    mib.finish();
    return mib;
}

}  // namespace qv
