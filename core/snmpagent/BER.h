#pragma once
// The meter agent's BER codec: just what a read-only SNMPv1/v2c agent needs to take a request
// apart and to build its answer, on the shared BER layer (core/snmp/BER.h) with the agent's own
// reading rules where they differ. Pure functions; the readers never read beyond the bytes they
// are given and answer nothing for anything malformed.
//
//   auto bytes = BER::tlv(0x30, BER::integer(1));           // 30 03 02 01 01
//   auto element = BER::read(bytes, 0);                      // tag 0x30, value 02 01 01, next 5
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qv::snmpagent::BER {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t tagInteger = 0x02;
inline constexpr std::uint8_t tagOctetString = 0x04;
inline constexpr std::uint8_t tagNull = 0x05;
inline constexpr std::uint8_t tagOID = 0x06;
inline constexpr std::uint8_t tagSequence = 0x30;
inline constexpr std::uint8_t tagGauge32 = 0x42;
inline constexpr std::uint8_t tagTimeTicks = 0x43;

// Tag, length and content. Content below 128 bytes gets one length byte, longer content 0x80 plus
// the count of length bytes and the length in the fewest big-endian bytes.
Bytes tlv(std::uint8_t tag, std::span<const std::uint8_t> content);
// INTEGER with the shortest two's complement content.
Bytes integer(std::int64_t value);
// The given tag (Gauge32, TimeTicks) over the shortest big-endian bytes, with a leading 0x00 when
// the top bit of the first byte would be set.
Bytes unsignedValue(std::uint8_t tag, std::uint32_t value);
// OBJECT IDENTIFIER. Fewer than two arcs give the single content byte 0x00. The first two arcs
// share one sub-identifier (40 x first + second) that may take several bytes, as 2.999 does.
Bytes oid(std::span<const std::uint32_t> arcs);
// OCTET STRING of the UTF-8 bytes.
Bytes string(std::string_view text);

struct Element {
    std::uint8_t tag = 0;
    std::span<const std::uint8_t> value;  // points into the bytes given to read()
    std::size_t next = 0;                 // offset just behind the element
};

// One element at `at`: a one-byte tag (not the high tag number form), a definite length of at
// most three length bytes, and content that ends within `bytes`.
std::optional<Element> read(std::span<const std::uint8_t> bytes, std::size_t at);
// The signed integer of INTEGER content of 1 to 8 bytes.
std::optional<std::int64_t> readInt(std::span<const std::uint8_t> content);
// The arcs of OBJECT IDENTIFIER content. The first sub-identifier may span several bytes and is
// split by X.690 (below 40: 0.x, below 80: 1.x, else 2.x). An arc beyond 32 bits, or more than 128
// arcs, give nothing; an unfinished last arc is left out.
std::optional<std::vector<std::uint32_t>> readOID(std::span<const std::uint8_t> content);
// OID order: the first differing arc decides, a prefix sorts before the longer list.
bool less(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b);

}  // namespace qv::snmpagent::BER
