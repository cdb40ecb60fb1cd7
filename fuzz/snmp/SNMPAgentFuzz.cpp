// The meter agent's handling of one request datagram, and its own BER readers. Whatever the
// request, an answer is one well-formed SNMP response to it.

#include "FuzzSupport.h"
#include "NetCore/snmp/SNMPBER.h"
#include "core/snmpagent/BER.h"
#include "core/snmpagent/SNMPAgent.h"
#include "snmp/SNMPRequests.h"

#include <memory>

namespace qv::fuzz {

std::vector<Bytes> seeds() { return snmpMessages(); }

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

const SNMPAgent& agent() {
    static const auto instance = [] {
        SNMPConfig config;
        config.port = 0;
        config.location = "Bühne";
        config.contact = "Technik";
        auto meters = std::make_shared<std::vector<SNMPEntity>>(2);
        (*meters)[0].name = "Hauptverteiler";
        (*meters)[0].connected = true;
        (*meters)[0].time = qv::clock().now();
        for (const auto quantity : SNMPMIB::allQuantities())
            (*meters)[0].values[quantity] = 230.5f + static_cast<float>(quantity);
        (*meters)[1].name = "Bühne links";
        const SNMPAgent::EntityList list = meters;
        return std::make_shared<SNMPAgent>(config, [] { return std::string("Quorvantis"); },
                                           [list] { return list; });
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    if (const auto answer = agent().handle(input)) {
        // The agent reads requests more leniently than the client's decoder (it takes only what it
        // needs from each variable binding), so the request is compared only where both read it.
        const auto response = SNMPMessage::decode(*answer);
        require(response && response->type == SNMPPDUType::response, "SNMP-Agent: Antwort ist eine SNMP-Antwort");
        if (const auto request = SNMPMessage::decode(input))
            require(response->requestID == request->requestID && response->community == request->community &&
                        response->version == request->version,
                    "SNMP-Agent: Antwort passt zur Anfrage");
    }

    for (std::size_t at = 0; at < input.size();) {
        const auto element = snmpagent::BER::read(input, at);
        if (!element) break;
        require(element->next > at && element->next <= input.size(), "Agent-BER: Element endet in den Bytes");
        if (const auto value = snmpagent::BER::readInt(element->value)) {
            const auto bytes = snmpagent::BER::integer(*value);
            const auto again = snmpagent::BER::read(bytes, 0);
            require(again && snmpagent::BER::readInt(again->value) == value, "Agent-BER: INTEGER hin und zurück");
        }
        if (const auto arcs = snmpagent::BER::readOID(element->value); arcs && arcs->size() >= 2) {
            const auto bytes = snmpagent::BER::oid(*arcs);
            const auto again = snmpagent::BER::read(bytes, 0);
            require(again && snmpagent::BER::readOID(again->value) == arcs, "Agent-BER: OID hin und zurück");
        }
        at = element->next;
    }
    return 0;
}
