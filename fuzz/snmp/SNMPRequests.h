#pragma once
// SNMP messages built with the client's encoder, as seeds of the SNMP targets.

#include "FuzzSupport.h"
#include "NetCore/snmp/SNMPBER.h"

namespace qv::fuzz {

inline std::vector<Bytes> snmpMessages() {
    auto message = [](SNMPPDUType type, std::string community, std::int64_t version, SNMPOIDArcs oid,
                      SNMPWireValue value, std::int64_t nonRepeaters = 0, std::int64_t maxRepetitions = 0) {
        SNMPMessage m;
        m.version = version;
        m.community = std::move(community);
        m.type = type;
        m.requestID = 0x1234;
        m.errorStatus = nonRepeaters;
        m.errorIndex = maxRepetitions;
        m.varBinds = {{std::move(oid), std::move(value)}};
        return m.encode();
    };
    const SNMPOIDArcs sysDescr{1, 3, 6, 1, 2, 1, 1, 1, 0};
    const SNMPOIDArcs entity{1, 3, 6, 1, 2, 1, 99, 1, 1, 1, 4};
    return {message(SNMPPDUType::get, "public", SNMPMessage::version2c, sysDescr, SNMPWireValue::null()),
            message(SNMPPDUType::getNext, "public", SNMPMessage::version1, entity, SNMPWireValue::null()),
            message(SNMPPDUType::getBulk, "public", SNMPMessage::version2c, {1, 3, 6, 1}, SNMPWireValue::null(), 0, 20),
            message(SNMPPDUType::set, "public", SNMPMessage::version2c, sysDescr, SNMPWireValue::octets("x")),
            message(SNMPPDUType::response, "public", SNMPMessage::version2c, sysDescr,
                    SNMPWireValue::octets("Linux Switch")),
            message(SNMPPDUType::response, "private", SNMPMessage::version2c, {1, 3, 6, 1, 2, 1, 2, 2, 1, 10, 1},
                    SNMPWireValue::counter64(0x1122334455667788ULL)),
            message(SNMPPDUType::response, "public", SNMPMessage::version1, {1, 3, 6, 1, 2, 1, 4, 20, 1, 1},
                    SNMPWireValue::ipAddress(10, 0, 0, 1))};
}

}  // namespace qv::fuzz
