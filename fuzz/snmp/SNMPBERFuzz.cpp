// The SNMP client's BER codec: whole messages as they come back from devices, the TLV layer and
// the scalar readers. A decoded message encodes and decodes to itself, and the scalar writers and
// readers agree.

#include "FuzzSupport.h"
#include "NetCore/snmp/SNMPBER.h"
#include "NetCore/snmp/SNMPOID.h"
#include "snmp/SNMPRequests.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() { return snmpMessages(); }

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    if (const auto message = SNMPMessage::decode(input)) {
        for (const auto& bind : message->varBinds) (void)bind.value.decoded();
        const auto again = SNMPMessage::decode(message->encode());
        require(again && *again == *message, "SNMP-Nachricht: Hin- und Rückweg");
    }

    // Every element of the top level, and the scalar readers on each content.
    for (std::size_t offset = 0; offset < input.size();) {
        const auto element = SNMPBER::read(input, offset);
        if (!element) break;
        require(element->next > offset && element->next <= input.size(), "BER: Element endet in den Bytes");
        const auto content = element->content;
        if (const auto value = SNMPBER::readInteger(content))
            require(SNMPBER::readInteger(SNMPBER::integerContent(*value)) == value, "BER: INTEGER hin und zurück");
        if (const auto value = SNMPBER::readUnsigned(content))
            require(SNMPBER::readUnsigned(SNMPBER::unsignedContent(*value)) == value, "BER: Zahl hin und zurück");
        if (const auto arcs = SNMPBER::readOID(content)) {
            require(arcs->size() >= 2 && arcs->size() <= 128, "BER: OID mit 2 bis 128 Bögen");
            require(SNMPBER::readOID(SNMPBER::oidContent(*arcs)) == arcs, "BER: OID hin und zurück");
            require(SNMPOID::parse(SNMPOID::format(*arcs)) == arcs, "OID-Text hin und zurück");
        }
        (void)SNMPWireValue{element->tag, {content.begin(), content.end()}}.decoded();
        offset = element->next;
    }
    (void)SNMPOID::parse(qv::fuzz::text(input));
    return 0;
}
