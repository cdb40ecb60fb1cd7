// What switches, UPS units, access points and hosts answer the device readers over SNMP: the input
// is the agent's object table as an SNMP response (BER), behind one byte that chooses the reader
// and one that tells after how many requests the agent falls silent (255: never). GETs are answered
// from the table (noSuchObject where it has nothing), walks with its rows below the root, in order.
// The seeds are the tables of the built-in simulators. The readers leave only the failures their
// callers catch (the client's errors and the UPS reader's Failure); every reading goes into its
// stored form and reads back the same from it.

#include "FuzzSupport.h"
#include "NetCore/net/NetError.h"
#include "NetCore/simulators/snmp/HostSNMPSimulator.h"
#include "NetCore/simulators/snmp/SimulatedMIB.h"
#include "NetCore/simulators/snmp/SwitchSimulator.h"
#include "NetCore/simulators/snmp/UPSSimulator.h"
#include "NetCore/simulators/snmp/UniFiAPSimulator.h"
#include "NetCore/snmp/SNMPBER.h"
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmp/SNMPOID.h"
#include "NetCore/snmpdevices/HostHealthReader.h"
#include "NetCore/snmpdevices/SNMPSource.h"
#include "NetCore/snmpdevices/SwitchReader.h"
#include "NetCore/snmpdevices/TopologyReader.h"
#include "NetCore/snmpdevices/UPSReader.h"
#include "platform/Clock.h"

#include <nlohmann/json.hpp>

namespace qv::fuzz {
namespace {

enum Reader : std::uint8_t { switchReader, upsReader, hostReader, topologyReader, readers };

Bytes table(std::uint8_t reader, std::uint8_t answered, const SimulatedMIB& mib) {
    SNMPMessage message;
    message.community = "public";
    message.type = SNMPPDUType::response;
    message.varBinds = mib.entries();
    Bytes out{reader, answered};
    const auto encoded = message.encode();
    out.insert(out.end(), encoded.begin(), encoded.end());
    return out;
}

}  // namespace

std::vector<Bytes> seeds() {
    SwitchSimulator gigaCore(SwitchSimulator::gigaCore());
    SwitchSimulator unifi(SwitchSimulator::unifi());
    UPSSimulator ups(0);
    UniFiAPSimulator accessPoint(0);
    HostSNMPSimulator console("127.0.0.121", 0,
                              {.sysDescr = "MA Lighting grandMA2 light (Simulator)", .sysName = "Testpult",
                               .mac = {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E}, .cores = 2, .cpuBase = 35,
                               .cpuTemp = 51, .boardTemp = 38, .memoryMB = 2048, .memUsed = 0.4});
    UPSSimulator::Faults battery;
    battery.onBattery = true;
    battery.overload = true;
    UPSSimulator onBattery(0);
    onBattery.setFaults(battery);
    return {table(switchReader, 255, gigaCore.snapshot()), table(topologyReader, 255, gigaCore.snapshot()),
            table(switchReader, 255, unifi.snapshot()),    table(switchReader, 6, unifi.snapshot()),
            table(upsReader, 255, ups.snapshot()),         table(upsReader, 255, onBattery.snapshot()),
            table(switchReader, 255, accessPoint.snapshot()), table(hostReader, 255, console.snapshot()),
            table(switchReader, 255, console.snapshot())};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

class Agent final : public SNMPSource {
public:
    Agent(std::map<SNMPOIDArcs, SNMPValue> table, int answered) : table_(std::move(table)), answered_(answered) {}

    std::string host() const override { return "10.7.7.7"; }

    std::map<std::string, SNMPValue> get(const std::vector<std::string>& oids) const override {
        answer();
        std::map<std::string, SNMPValue> out;
        for (const auto& oid : oids) {
            const auto arcs = SNMPOID::parse(oid);
            if (!arcs) throw NetError::protocolError("Ungültige OID: " + oid);
            const auto it = table_.find(*arcs);
            out[SNMPOID::format(*arcs)] = it == table_.end() ? SNMPValue::noSuch() : it->second;
        }
        return out;
    }
    std::map<std::string, SNMPValue> getOnce(const std::vector<std::string>& oids) const override { return get(oids); }

    std::vector<Row> walk(const std::string& root, int maxRows) const override {
        answer();
        const auto base = SNMPOID::parse(root);
        require(base.has_value(), "SNMP-Leser: gültige Wurzel eines Walks");
        std::vector<Row> rows;
        for (auto it = table_.upper_bound(*base); it != table_.end() && SNMPOID::isBelow(it->first, *base); ++it) {
            if (static_cast<int>(rows.size()) >= maxRows) break;
            rows.emplace_back(SNMPOID::format(it->first), it->second);
        }
        return rows;
    }

private:
    void answer() const {
        if (answered_ != 255 && requests_++ >= answered_) throw NetError::timeout();
    }

    std::map<SNMPOIDArcs, SNMPValue> table_;
    int answered_;
    mutable int requests_ = 0;
};

// A reading goes into its stored form and comes back the same.
template <typename Reading>
void requireStored(const Reading& reading, const char* what) {
    const auto json = reading.toJSON();
    const auto again = Reading::fromJSON(nlohmann::json::parse(json.dump()));
    require(again.has_value() && again->toJSON() == json, what);
}

// Runs a reader; only the failures its callers catch may leave it.
template <typename Read>
void reading(Read read) {
    try {
        read();
    } catch (const NetError&) {
    } catch (const SNMPClient::SNMPStatusError&) {
    } catch (const UPSReader::Failure&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Whole seconds, and two hours on for every input, so the readers' memory of tables a host
    // lacks (30 minutes) starts empty each time.
    static FakeClock clock(Clock::WallTime{} + std::chrono::hours(24 * 365 * 50));
    static ScopedClock useClock(clock);
    clock.advance(std::chrono::hours(2));

    if (size < 2) return 0;
    const auto message = SNMPMessage::decode({data + 2, size - 2});
    if (!message) return 0;
    std::map<SNMPOIDArcs, SNMPValue> table;
    for (const auto& bind : message->varBinds)
        if (auto value = bind.value.decoded()) table[bind.oid] = std::move(*value);
    const Agent agent(std::move(table), data[1]);

    switch (data[0] % qv::fuzz::readers) {
        case qv::fuzz::switchReader:
            reading([&] {
                auto status = SwitchReader::read(agent, SwitchReader::ExtraOID::parse("Temp = .1.3.6.1.4.1.9.9 * 0,1"));
                requireStored(status, "SNMP-Leser: Switch-Lesung liest sich gleich zurück");
                status = SwitchReader::refresh(agent, status, true);
                requireStored(status, "SNMP-Leser: aufgefrischte Lesung liest sich gleich zurück");
            });
            break;
        case qv::fuzz::upsReader:
            reading([&] { requireStored(UPSReader::read(agent), "SNMP-Leser: USV-Lesung liest sich gleich zurück"); });
            break;
        case qv::fuzz::hostReader:
            reading([&] {
                SwitchStatus status;
                HostHealthReader::read(agent, status);
                requireStored(status, "SNMP-Leser: Rechner-Lesung liest sich gleich zurück");
            });
            break;
        default:
            reading([&] { requireStored(TopologyReader::read(agent), "SNMP-Leser: Topologie liest sich gleich zurück"); });
            break;
    }
    return 0;
}
