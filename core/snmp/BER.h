#pragma once
// The BER layer of SNMP, shared by the SNMP client and simulators (NetCore) and the meter agent:
// the TLV form, the tag bytes and the scalar contents of SNMP. Decoders return nothing for
// malformed input and never read outside the bytes they are given.
//
//   std::vector<std::uint8_t> out;
//   SNMPBER::appendTLV(out, SNMPBER::integer, SNMPBER::integerContent(1));  // 02 01 01
//   auto element = SNMPBER::read(out, 0);                                   // tag 0x02, next 3
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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
// than `maxLengthBytes` bytes or with missing bytes, and when the content does not end within
// `bytes`.
std::optional<Element> read(std::span<const std::uint8_t> bytes, std::size_t offset,
                            std::size_t maxLengthBytes = 4);

// Tag, length (short form below 128, else 0x81… with the fewest bytes) and content.
void appendTLV(std::vector<std::uint8_t>& out, std::uint8_t tag, std::span<const std::uint8_t> content);
void appendLength(std::vector<std::uint8_t>& out, std::size_t length);

// Contents (without tag and length).
std::vector<std::uint8_t> integerContent(std::int64_t value);    // shortest two's complement
std::vector<std::uint8_t> unsignedContent(std::uint64_t value);  // shortest, 0x00 before a set top bit
std::vector<std::uint8_t> oidContent(std::span<const std::uint32_t> arcs);  // below two arcs: 0x00
// The same for a list written in place, as in oidContent({1, 3, 6}).
inline std::vector<std::uint8_t> oidContent(const std::vector<std::uint32_t>& arcs) {
    return oidContent(std::span<const std::uint32_t>(arcs));
}

// 1 to 8 bytes of big-endian two's complement; nothing otherwise.
std::optional<std::int64_t> readInteger(std::span<const std::uint8_t> content);
// Big-endian magnitude of up to 64 bits (leading zero bytes allowed, the sign bit is not one);
// nothing for empty content or a value above 2^64 − 1.
std::optional<std::uint64_t> readUnsigned(std::span<const std::uint8_t> content);
// Nothing for empty content, an arc above 2^32 − 1, an unfinished last arc, or more than 128
// arcs. The first subidentifier gives two arcs (below 80: ÷40 and mod 40; else 2 and the rest).
std::optional<std::vector<std::uint32_t>> readOID(std::span<const std::uint8_t> content);

}  // namespace SNMPBER

}  // namespace qv
