#include "Quorvantis/selftests/CaptureBenchmark.h"

#include "NetCore/capture/ClassicPcapFile.h"
#include "NetCore/lighting/MANet.h"
#include "Quorvantis/health/HealthDryRun.h"
#include "Quorvantis/base/ToolMode.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "platform/Clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>

namespace qv {
namespace {

double benchSecondsSince(Clock::MonotonicTime start) {
    return std::chrono::duration<double>(clock().monotonicNow() - start).count();
}

MANet::Version benchVersion(const UDPPacket& p) {
    return p.sourcePort == MANet::ma3Port ? MANet::Version::ma3 : MANet::Version::ma2;
}

}  // namespace

std::optional<std::vector<UDPPacket>> CaptureBenchmark::datagrams(const std::string& path) {
    const auto bytes = ClassicPcapFile::readFile(path);
    const auto file = bytes ? ClassicPcapFile::parse(*bytes) : std::nullopt;
    if (!file) return std::nullopt;
    std::vector<UDPPacket> list;
    const auto now = clock().now();
    for (const auto& record : file->records) {
        const auto udp = ClassicPcapFile::udp(record, file->linkType);
        if (!udp) continue;
        const auto port = udp->destinationPort;
        if (port != 29998 && port != 29999 && port != MANet::ma3Port) continue;
        UDPPacket p;
        p.data.assign(udp->payload.begin(), udp->payload.end());
        p.sourceIP = udp->sourceIP;
        p.sourcePort = port;
        p.interfaceIndex = 0;
        p.time = now;
        p.destination = udp->destinationIP;
        list.push_back(std::move(p));
    }
    return list;
}

void CaptureBenchmark::run(const std::string& path, std::ostream& out) {
    HealthDryRun quiet;
    // A tool never starts receivers, pings or SNMP on the user's real configuration.
    const bool wasToolMode = ToolMode::active();
    ToolMode::setActive(true);
    struct ToolModeEnd {
        bool restore;
        ~ToolModeEnd() { ToolMode::setActive(restore); }
    } toolModeEnd{wasToolMode};

    auto list = datagrams(path);
    if (!list) {
        out << "Datei nicht lesbar\n";
        return;
    }
    const std::size_t n = list->size();
    NetworkMonitor monitor;
    PacketAccumulator& accumulator = monitor.accumulator();

    const auto start = clock().monotonicNow();
    for (const auto& p : *list) accumulator.handleMANet(p, benchVersion(p));
    const double seconds = benchSecondsSince(start);
    const double perPacket = seconds / double(n < 2 ? 1 : n);
    out << fmt::format("Empfang: {} Pakete in {:.2f} s = {:.1f} µs/Paket\n", n, seconds, perPacket * 1e6);
    out << fmt::format("  bei ~720 Paketen/s (Show1) ≈ {:.2f} % eines Kerns\n", perPacket * 720 * 100);

    std::vector<double> passes;
    std::size_t position = 0;
    for (int pass = 0; pass < 30; ++pass) {
        const std::size_t k = std::min<std::size_t>(n, 720);
        for (std::size_t i = 0; i < k; ++i) {
            UDPPacket p = (*list)[position % n];
            position = (position + 1) % n;
            p.time = clock().now();
            accumulator.handleMANet(p, benchVersion(p));
        }
        const auto evaluation = clock().monotonicNow();
        monitor.refreshPackets();
        passes.push_back(benchSecondsSince(evaluation) * 1000);
    }
    std::sort(passes.begin(), passes.end());
    out << fmt::format("Auswertung je Sekunde (Hauptthread): Median {:.1f} ms, max {:.1f} ms · {} Universen, {} MA-Stationen\n",
                       passes[15], passes.back(), monitor.universes().size(), monitor.maStations().size());
}

}  // namespace qv
