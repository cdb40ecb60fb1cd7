// The meter agent answering a full walk of its table, as a manager's snmpwalk (GETNEXT) or
// snmpbulkwalk (GETBULK) does it. With 50 and 100 meters the time per walk must grow about
// twofold, not fourfold: each request costs the same however many meters there are.
#include "core/snmpagent/BER.h"
#include "core/snmpagent/SNMPAgent.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace BER = qv::snmpagent::BER;
using Bytes = std::vector<std::uint8_t>;
using Arcs = std::vector<std::uint32_t>;

std::shared_ptr<qv::SNMPAgent> agentWith(int meters) {
    auto list = std::make_shared<std::vector<qv::SNMPEntity>>();
    for (int n = 1; n <= meters; ++n) {
        qv::SNMPEntity e;
        e.name = "Zähler " + std::to_string(n);
        e.description = "UMG 96RM – Modbus TCP 10.0.1." + std::to_string(n);
        e.serial = "70" + std::to_string(10000 + n);
        e.vendor = "Janitza";
        e.model = "UMG 96RM";
        e.connected = true;
        e.fresh = true;
        for (const auto q : qv::SNMPMIB::allQuantities()) e.values[q] = 230.0f + static_cast<float>(n);
        list->push_back(std::move(e));
    }
    const qv::SNMPAgent::EntityList shared = list;
    return std::make_shared<qv::SNMPAgent>(
        qv::SNMPConfig{}, [] { return std::string("Quorvantis-Server dev (0) – Messgeräte, nur lesen"); },
        [shared] { return shared; });
}

Bytes request(std::uint8_t pdu, const Arcs& oid, std::int64_t maxRepetitions) {
    Bytes bind = BER::oid(oid);
    bind.push_back(0x05);
    bind.push_back(0x00);
    Bytes body = BER::integer(1);
    const Bytes status = BER::integer(0), index = BER::integer(maxRepetitions), list = BER::tlv(0x30, BER::tlv(0x30, bind));
    body.insert(body.end(), status.begin(), status.end());
    body.insert(body.end(), index.begin(), index.end());
    body.insert(body.end(), list.begin(), list.end());
    Bytes message = BER::integer(1);
    const Bytes community = BER::string("public"), pduBytes = BER::tlv(pdu, body);
    message.insert(message.end(), community.begin(), community.end());
    message.insert(message.end(), pduBytes.begin(), pduBytes.end());
    return BER::tlv(0x30, message);
}

// The OIDs of the answer's varbinds that carry a value (not endOfMibView).
std::vector<Arcs> answered(const Bytes& answer) {
    std::vector<Arcs> oids;
    const auto message = BER::read(answer, 0);
    auto at = BER::read(message->value, 0)->next;        // version
    at = BER::read(message->value, at)->next;            // community
    const auto pdu = BER::read(message->value, at);
    std::size_t p = 0;
    for (int skip = 0; skip < 3; ++skip) p = BER::read(pdu->value, p)->next;  // id, status, index
    const auto list = BER::read(pdu->value, p);
    for (std::size_t b = 0; b < list->value.size();) {
        const auto bind = BER::read(list->value, b);
        const auto name = BER::read(bind->value, 0);
        const auto value = BER::read(bind->value, name->next);
        if (value->tag != 0x82) oids.push_back(*BER::readOID(name->value));
        b = bind->next;
    }
    return oids;
}

// One walk from 1.3.6.1 to the end of the table; the number of entries seen.
std::size_t walk(const qv::SNMPAgent& agent, std::uint8_t pdu, std::int64_t maxRepetitions) {
    Arcs cursor = {1, 3, 6, 1};
    std::size_t entries = 0;
    for (;;) {
        const auto answer = agent.handle(request(pdu, cursor, maxRepetitions));
        if (!answer) break;
        const auto oids = answered(*answer);
        if (oids.empty()) break;
        entries += oids.size();
        cursor = oids.back();
    }
    return entries;
}

void BM_SNMPAgentWalk(benchmark::State& state) {
    const auto agent = agentWith(static_cast<int>(state.range(0)));
    std::size_t entries = 0;
    for (auto _ : state) entries = walk(*agent, 0xA1, 0);
    state.counters["entries"] = static_cast<double>(entries);  // 7 + 265 per meter
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SNMPAgentWalk)->Arg(50)->Arg(100)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_SNMPAgentBulkWalk(benchmark::State& state) {
    const auto agent = agentWith(static_cast<int>(state.range(0)));
    std::size_t entries = 0;
    for (auto _ : state) entries = walk(*agent, 0xA5, 12);
    state.counters["entries"] = static_cast<double>(entries);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SNMPAgentBulkWalk)->Arg(50)->Arg(100)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The whole table spelled out once: what every request would cost if it rebuilt the table, which
// would make a full walk grow with the square of the meter count.
void BM_SNMPMIBBuild(benchmark::State& state) {
    std::vector<qv::SNMPEntity> meters(static_cast<std::size_t>(state.range(0)));
    for (auto& e : meters) {
        e.name = "Zähler";
        e.connected = true;
        e.fresh = true;
    }
    const qv::SNMPConfig config;
    const std::string descr = "Quorvantis-Server dev (0)";
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::SNMPMIB::build(meters, descr, config, 100, [](auto) { return 0u; }));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SNMPMIBBuild)->Arg(50)->Arg(100)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace
