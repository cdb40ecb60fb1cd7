// SNMP codec: one GET response of 35 bindings, the size of the switch reader's requests (ports ×
// counters), encoded by an agent and decoded by the client down to its values.
#include "NetCore/snmp/SNMPBER.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

qv::SNMPMessage response35() {
    qv::SNMPMessage message;
    message.community = "public";
    message.type = qv::SNMPPDUType::response;
    message.requestID = 0x2A3B4C5D;
    for (std::uint32_t port = 1; port <= 7; ++port) {
        const qv::SNMPOIDArcs hc{1, 3, 6, 1, 2, 1, 31, 1, 1, 1};
        auto column = [&](std::uint32_t c) {
            auto oid = hc;
            oid.push_back(c);
            oid.push_back(port);
            return oid;
        };
        message.varBinds.push_back({column(6), qv::SNMPWireValue::counter64(0x8000000012345678ull + port)});
        message.varBinds.push_back({column(10), qv::SNMPWireValue::counter64(98765432109ull * port)});
        message.varBinds.push_back({column(8), qv::SNMPWireValue::counter64(1234567ull * port)});
        message.varBinds.push_back({column(15), qv::SNMPWireValue::gauge32(1000)});
        message.varBinds.push_back({column(18), qv::SNMPWireValue::octets("Uplink Bühne")});
    }
    return message;
}

}  // namespace

static void BM_SNMPEncodeGetResponse35(benchmark::State& state) {
    const auto message = response35();
    for (auto _ : state) benchmark::DoNotOptimize(message.encode());
}
BENCHMARK(BM_SNMPEncodeGetResponse35);

static void BM_SNMPDecodeGetResponse35(benchmark::State& state) {
    const auto bytes = response35().encode();
    for (auto _ : state) {
        auto message = qv::SNMPMessage::decode(bytes);
        std::size_t decoded = 0;
        for (const auto& binding : message->varBinds) decoded += binding.value.decoded().has_value();
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_SNMPDecodeGetResponse35);
