#pragma once
// The BER codec of the SNMP client and of the built-in SNMP simulators: the TLV layer, the
// scalar types of SNMP, and whole SNMPv1/v2c messages. Decoders return nothing for malformed
// input and never read outside the bytes they are given.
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

namespace SNMPBER {

// Tag bytes of SNMP (universal, application and context classes).
enum Tag : std::uint8_t {
    integer = 0x02,
    octetString = 0x04,
    null = 0x05,
    objectIdentifier = 0x06,
    sequence = 0x30,
    ipAddress = 0x40,
    counter32 = 0x41,
    gauge32 = 0x42,
    timeTicks = 0x43,
    opaque = 0x44,
    counter64 = 0x46,
    noSuchObject = 0x80,
    noSuchInstance = 0x81,
    endOfMibView = 0x82,
};

// One element: its tag byte, its content and the offset just behind it.
struct Element {
    std::uint8_t tag = 0;
    std::span<const std::uint8_t> content;
    std::size_t next = 0;
};

// The element at `offset`. Nothing when fewer than two bytes remain, for the high tag number
// form (low five tag bits all set), for the indefinite length 0x80, for a long length of more
// than four bytes or with missing bytes, and when the content does not end within `bytes`.
std::optional<Element> read(std::span<const std::uint8_t> bytes, std::size_t offset);

// Tag, length (short form below 128, else 0x81… with the fewest bytes) and content.
void appendTLV(std::vector<std::uint8_t>& out, std::uint8_t tag, std::span<const std::uint8_t> content);
void appendLength(std::vector<std::uint8_t>& out, std::size_t length);

// Contents (without tag and length).
std::vector<std::uint8_t> integerContent(std::int64_t value);    // shortest two's complement
std::vector<std::uint8_t> unsignedContent(std::uint64_t value);  // shortest, 0x00 before a set top bit
std::vector<std::uint8_t> oidContent(const SNMPOIDArcs& arcs);   // lists below two arcs give 0x00

// 1 to 8 bytes of big-endian two's complement; nothing otherwise.
std::optional<std::int64_t> readInteger(std::span<const std::uint8_t> content);
// Big-endian magnitude of up to 64 bits (leading zero bytes allowed, the sign bit is not one);
// nothing for empty content or a value above 2^64 − 1.
std::optional<std::uint64_t> readUnsigned(std::span<const std::uint8_t> content);
// Nothing for empty content, an arc above 2^32 − 1, an unfinished last arc, or more than 128
// arcs. The first subidentifier gives two arcs (below 80: ÷40 and mod 40; else 2 and the rest).
std::optional<SNMPOIDArcs> readOID(std::span<const std::uint8_t> content);

}  // namespace SNMPBER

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
