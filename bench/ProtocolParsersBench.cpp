// Parsers on the capture and listener threads: DHCP payloads from the packet capture and
// PTP datagrams from the PTP listener, one typical message each.

#include "NetCore/protocols/DHCP.h"
#include "NetCore/protocols/PTP.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A server's ACK with the usual options (type, server id, lease, mask, router, DNS, host name).
Bytes dhcpAck() {
    Bytes b = {
        0x02, 0x01, 0x06, 0x00, 0x39, 0x03, 0xF3, 0x26, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0xC0, 0xA8, 0x00, 0x0A, 0xC0, 0xA8, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x29, 0xAB, 0xCD, 0xEF,
    };
    b.resize(236, 0x00);  // rest of chaddr, sname and file
    const Bytes tail = {
        0x63, 0x82, 0x53, 0x63,                                      // magic cookie
        0x35, 0x01, 0x05,                                            // ACK
        0x36, 0x04, 0xC0, 0xA8, 0x00, 0x01,                          // server identifier
        0x33, 0x04, 0x00, 0x01, 0x51, 0x80,                          // lease one day
        0x01, 0x04, 0xFF, 0xFF, 0xFF, 0x00,                          // subnet mask
        0x03, 0x04, 0xC0, 0xA8, 0x00, 0x01,                          // router
        0x06, 0x08, 0xC0, 0xA8, 0x00, 0x01, 0x08, 0x08, 0x08, 0x08,  // DNS
        0x0C, 0x06, 'p', 'u', 'l', 't', '-', '1',                    // host name
        0xFF,
    };
    b.insert(b.end(), tail.begin(), tail.end());
    b.resize(300, 0x00);  // padded to the BOOTP minimum like most servers do
    return b;
}

const Bytes ptpAnnounce = {
    0x0B, 0x02, 0x00, 0x40, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x1D, 0xC1, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x00, 0x01, 0x2A, 0x7B,
    0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x25, 0x00, 0x80,
    0xF8, 0xFE, 0xFF, 0xFF, 0x80, 0x00, 0x1D, 0xC1, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x00, 0x00, 0xA0,
};

void BM_DHCPParseAck(benchmark::State& state) {
    const Bytes payload = dhcpAck();
    for (auto _ : state) {
        auto message = qv::DHCP::parse(payload);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_DHCPParseAck);

void BM_PTPParseAnnounce(benchmark::State& state) {
    for (auto _ : state) {
        auto announcement = qv::PTP::parse(ptpAnnounce);
        benchmark::DoNotOptimize(announcement);
    }
}
BENCHMARK(BM_PTPParseAnnounce);

// Most PTP traffic is Sync and Follow_Up, which the parser turns away early.
void BM_PTPParseOtherMessage(benchmark::State& state) {
    Bytes sync = ptpAnnounce;
    sync[0] = 0x00;
    sync.resize(44);
    for (auto _ : state) {
        auto announcement = qv::PTP::parse(sync);
        benchmark::DoNotOptimize(announcement);
    }
}
BENCHMARK(BM_PTPParseOtherMessage);

}  // namespace
