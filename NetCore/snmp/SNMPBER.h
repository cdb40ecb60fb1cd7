#pragma once
// The SNMP client's and the built-in simulators' values and whole SNMPv1/v2c messages, over the
// BER layer of core (core/snmp/BER.h). Decoders return nothing for malformed input and never
// read outside the bytes they are given.
#include "core/snmp/BER.h"
#include "NetCore/snmp/SNMPOID.h"
#include "NetCore/snmp/SNMPValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A value as it travels: its tag and its content bytes.
struct SNMPWireValue {
    std::uint8_t tag = SNMPBER::null;
    std::vector<std::uint8_t> content;

    static SNMPWireValue integer(std::int64_t value);
    static SNMPWireValue octets(std::string_view bytes);
    static SNMPWireValue octets(std::span<const std::uint8_t> bytes);
    static SNMPWireValue oid(const SNMPOIDArcs& arcs);
    static SNMPWireValue ipAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    static SNMPWireValue counter32(std::uint32_t value);
    static SNMPWireValue gauge32(std::uint32_t value);
    static SNMPWireValue timeTicks(std::uint32_t value);
    static SNMPWireValue counter64(std::uint64_t value);
    static SNMPWireValue null();
    static SNMPWireValue noSuchObject();
    static SNMPWireValue noSuchInstance();
    static SNMPWireValue endOfMibView();

    // The client's value of it (see SNMPValue). Nothing when the content does not fit the tag:
    // an INTEGER of 0 or more than 8 bytes, an unsigned type of no byte or above 64 bits, an
    // OBJECT IDENTIFIER that readOID refuses, an IpAddress not of 4 bytes, a NULL with content,
    // or a constructed tag (bit 0x20). Other primitive tags give `string` with the raw content.
    std::optional<SNMPValue> decoded() const;

    bool operator==(const SNMPWireValue&) const = default;
};

struct SNMPVarBind {
    SNMPOIDArcs oid;
    SNMPWireValue value;
    bool operator==(const SNMPVarBind&) const = default;
};

enum class SNMPPDUType : std::uint8_t {
    get = 0xA0,
    getNext = 0xA1,
    response = 0xA2,
    set = 0xA3,
    getBulk = 0xA5,
    inform = 0xA6,
    trapV2 = 0xA7,
    report = 0xA8,
};

// One SNMPv1/v2c message: SEQUENCE { version, community, PDU { request-id, error-status,
// error-index, SEQUENCE OF SEQUENCE { OID, value } } }.
struct SNMPMessage {
    static constexpr std::int64_t version1 = 0;
    static constexpr std::int64_t version2c = 1;

    std::int64_t version = version2c;
    std::string community;  // the bytes as sent
    SNMPPDUType type = SNMPPDUType::get;
    std::int64_t requestID = 0;
    std::int64_t errorStatus = 0;  // GETBULK: non-repeaters
    std::int64_t errorIndex = 0;   // GETBULK: max-repetitions
    std::vector<SNMPVarBind> varBinds;

    std::vector<std::uint8_t> encode() const;
    // Nothing for anything but one well-formed message of that shape with a PDU tag listed in
    // SNMPPDUType (bytes after the message are ignored). The values are checked only as TLVs;
    // SNMPWireValue::decoded() checks their content.
    static std::optional<SNMPMessage> decode(std::span<const std::uint8_t> bytes);

    bool operator==(const SNMPMessage&) const = default;
};

}  // namespace qv
