#include "Quorvantis/selftests/SNMPSimServe.h"

#include "NetCore/simulators/snmp/HostSNMPSimulator.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "NetCore/simulators/snmp/UniFiAPSimulator.h"
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/SwitchReader.h"
#include "NetCore/snmpdevices/TopologyReader.h"
#include "Quorvantis/devicenaming/NDIWatch.h"
#include "Quorvantis/selftests/SNMPSimProfiles.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/WorkerPool.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

namespace qv {

namespace {

// A decimal number in its shortest form with at least one decimal: 240.0, 12.5.
std::string simServeNumber(double value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eE") == std::string::npos && std::isfinite(value)) text += ".0";
    return text;
}

template <class Items, class Text>
std::string simServeList(const Items& items, Text text, bool quoted = true) {
    std::string result = "[";
    bool first = true;
    for (const auto& item : items) {
        result += (first ? "" : ", ") + (quoted ? "\"" + text(item) + "\"" : text(item));
        first = false;
    }
    return result + "]";
}

std::string wholeDegrees(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

SNMPClient simServeClient(std::string_view ip, const std::string& community = "public") {
    return SNMPClient(std::string(ip), community, 1.5, 1, 161);
}

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

const SwitchStatus::Port* portAt(const SwitchStatus& status, std::size_t position) {
    return position < status.ports.size() ? &status.ports[position] : nullptr;
}

const SwitchStatus::Port* portWithIndex(const SwitchStatus& status, std::int64_t index) {
    for (const auto& port : status.ports)
        if (port.index == index) return &port;
    return nullptr;
}

void switchLines(std::ostream& out) {
    const auto client = simServeClient(SwitchSimulator::ip);
    const SwitchStatus a = SwitchReader::read(client);
    sleepSeconds(2);
    const SwitchStatus b = SwitchReader::read(client);
    const SwitchTopology topology = TopologyReader::read(client);
    sleepSeconds(1);
    const SwitchStatus c = SwitchReader::refresh(client, b, true);

    bool same = c.ports.size() == b.ports.size();
    bool counted = false;
    for (std::size_t i = 0; same && i < c.ports.size(); ++i) {
        const auto& now = c.ports[i];
        const auto& before = b.ports[i];
        same = now.up == before.up && now.name == before.name;
        if (now.up && now.inOctets > before.inOctets && now.countersTime && before.countersTime &&
            *now.countersTime > *before.countersTime)
            counted = true;
    }
    out << (same && counted ? "OK  " : "FEHL") << " Schnelle Abfrage: Ports unverändert, Zähler mit neuem Zeitstempel\n";

    std::size_t up = 0;
    for (const auto& port : b.ports) up += port.up ? 1 : 0;
    out << "Reader: " << b.name << " (" << b.vendor << ") · " << b.ports.size() << " Ports, " << up << " aktiv · Temp "
        << simServeList(b.temperatures, [](const auto& s) { return s.name + " " + wholeDegrees(s.celsius); })
        << " · Lüfter " << simServeList(b.fans, [](const auto& f) { return f.state; }) << " · Netzteile "
        << simServeList(b.powerSupplies, [](const auto& p) { return p.state; }) << "\n";

    const auto* port1a = portWithIndex(a, 1);
    const auto* port1 = portWithIndex(b, 1);
    std::string throughput = "–";
    if (port1a && port1 && port1->inOctets >= port1a->inOctets)
        throughput = fmt::format("{:.0f}", static_cast<double>(port1->inOctets - port1a->inOctets) * 8 * 0.5 / 1e6);
    out << "Port 1 Durchsatz gemessen: " << throughput << " Mbit/s · Multicast-Zähler "
        << (port1 ? std::to_string(port1->outMulticast) : "–") << " · Alias „" << (port1 ? port1->alias : "") << "“\n";

    // Port 5 and port 15 are counted in list positions from port 1.
    std::size_t first = 0;
    for (std::size_t i = 0; i < b.ports.size(); ++i)
        if (&b.ports[i] == port1) first = i;
    const auto* port5 = portAt(b, first + 4);
    const auto* port15 = portAt(b, first + 14);
    out << "PoE " << simServeNumber(b.poeUsedW.value_or(-1.0)) << "/" << simServeNumber(b.poeBudgetW.value_or(-1.0))
        << " W · Port 5 " << (port5 && port5->poeWatts ? fmt::format("{:.1f} W", *port5->poeWatts) : "–")
        << " · VLANs " << simServeList(b.vlans, [](const auto& v) { return std::to_string(v.id) + " " + v.name; })
        << "\n";
    if (port1) {
        out << "Port 1: PVID " << port1->pvid.value_or(-1) << " Trunk " << (port1->isTrunk() ? "true" : "false")
            << " VLANs " << simServeList(port1->vlans, [](int v) { return std::to_string(v); }, false) << " LLDP "
            << port1->neighbor.value_or("–") << " · Port 15 STP "
            << (port15 && port15->stpState ? std::to_string(*port15->stpState) : "-1") << "\n";
    } else {
        out << "Port 1: –\n";
    }
    out << "Topologie: " << topology.macPorts.size() << " MACs, " << topology.neighbors.size() << " LLDP-Nachbarn: "
        << simServeList(topology.neighbors, [](const auto& n) { return std::to_string(n.port) + "→" + n.systemName; })
        << "\n";
}

void otherDeviceLines(std::ostream& out) {
    auto portNames = [](const SwitchStatus& s) { return simServeList(s.ports, [](const auto& p) { return p.name; }); };
    const SwitchStatus ma = SwitchReader::read(simServeClient(SNMPSimProfiles::ma2HostIP));
    out << "MA-Host: " << ma.name << " (" << ma.vendor << ") · CPU "
        << (ma.cpuPercent ? std::to_string(static_cast<long long>(std::trunc(*ma.cpuPercent))) : "-1") << " % · "
        << simServeList(ma.temperatures, [](const auto& s) { return s.name + " " + wholeDegrees(s.celsius) + " °C"; })
        << " · " << simServeList(ma.custom, [](const auto& c) { return c.name + " " + c.value; }) << " · Ports "
        << portNames(ma) << "\n";

    const SwitchStatus ap = SwitchReader::read(simServeClient(UniFiAPSimulator::ip));
    out << "UniFi-AP: " << ap.name << " (" << ap.vendor << ") · "
        << simServeList(ap.wlans,
                        [](const auto& w) {
                            return w.ssid + " " + w.band + " K" + std::to_string(w.channel) + " " +
                                   std::to_string(w.clients);
                        })
        << " · Ports " << portNames(ap) << "\n";

    const SwitchStatus unifi = SwitchReader::read(simServeClient(SwitchSimulator::unifi().ip));
    std::size_t up = 0;
    for (const auto& port : unifi.ports) up += port.up ? 1 : 0;
    out << "UniFi-Switch: " << unifi.name << " (" << unifi.vendor << ") · " << unifi.ports.size() << " Ports, " << up
        << " aktiv · VLANs " << simServeList(unifi.vlans, [](const auto& v) { return std::to_string(v.id); }, false)
        << " · PoE " << simServeNumber(unifi.poeUsedW.value_or(-1.0)) << "/"
        << simServeNumber(unifi.poeBudgetW.value_or(-1.0)) << " W\n";
}

}  // namespace

double SNMPSimServe::clampedSeconds(double seconds) {
    if (std::isnan(seconds)) return 10;
    return std::clamp(seconds, 0.0, longestServe);
}

void SNMPSimServe::probe(std::ostream& out) {
    try {
        switchLines(out);
        otherDeviceLines(out);
    } catch (const std::exception& error) {
        out << "FEHL Reader: " << error.what() << "\n" << std::flush;
        return;
    }
    out << "NDI-Discovery 127.0.0.1:5959 (aus): " << (NDIWatch::tcpReachable("127.0.0.1", 5959, 0.5) ? "true" : "false")
        << "\n";
    try {
        SwitchReader::read(simServeClient(SwitchSimulator::ip, "falsch"));
        out << "FEHL falsche Community beantwortet\n";
    } catch (const std::exception& error) {
        out << "Falsche Community: " << error.what() << "\n";
    }
    out << std::flush;
}

void SNMPSimServe::run(double seconds, bool faults) {
    SwitchSimulator gigaCore(SwitchSimulator::gigaCore());
    HostSNMPSimulator ma2(std::string(SNMPSimProfiles::ma2HostIP), SNMPSimProfiles::ma2HostPort,
                          SNMPSimProfiles::ma2Host());
    UniFiAPSimulator accessPoint;
    SwitchSimulator unifi(SwitchSimulator::unifi());
    const std::function<void()> starts[] = {[&] { gigaCore.run(); }, [&] { ma2.run(); }, [&] { accessPoint.run(); },
                                            [&] { unifi.run(); }};
    for (const auto& start : starts) {
        try {
            start();
        } catch (const std::exception& error) {
            std::cout << "FEHL " << error.what() << "\n" << std::flush;
            return;
        }
    }
    if (faults) {
        SwitchSimulator::Faults set;
        set.portDown = set.crcErrors = set.multicastFlood = set.overTemp = set.fanFail = true;
        gigaCore.setFaults(set);
    }
    std::cout << "läuft\n" << std::flush;

    RunLoopMainQueue* loop = dynamic_cast<RunLoopMainQueue*>(&mainQueue());
    std::optional<RunLoopMainQueue> own;
    std::optional<ScopedMainQueue> useOwn;
    if (!loop) {
        own.emplace();
        useOwn.emplace(*own);
        loop = &*own;
    }
    loop->runFor(std::chrono::milliseconds(300));
    // The probe blocks on pauses and SNMP exchanges; its thread is waited for so that no read
    // outlives the simulators it asks.
    std::thread probeThread([] { probe(std::cout); });
    loop->runFor(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(clampedSeconds(seconds))));
    probeThread.join();
    gigaCore.stop();
    ma2.stop();
    accessPoint.stop();
    unifi.stop();
}

}  // namespace qv
