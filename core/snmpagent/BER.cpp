#include "core/snmpagent/BER.h"

#include "core/snmp/BER.h"

#include <algorithm>

namespace qv::snmpagent::BER {

namespace {
// The agent refuses lengths of more than three bytes: no request it answers comes near 16 MiB.
constexpr std::size_t kMaxLengthBytes = 3;
}  // namespace

Bytes tlv(std::uint8_t tag, std::span<const std::uint8_t> content) {
    Bytes out;
    out.reserve(content.size() + 6);
    SNMPBER::appendTLV(out, tag, content);
    return out;
}

Bytes integer(std::int64_t value) { return tlv(tagInteger, SNMPBER::integerContent(value)); }

Bytes unsignedValue(std::uint8_t tag, std::uint32_t value) { return tlv(tag, SNMPBER::unsignedContent(value)); }

Bytes oid(std::span<const std::uint32_t> arcs) { return tlv(tagOID, SNMPBER::oidContent(arcs)); }

Bytes string(std::string_view text) {
    return tlv(tagOctetString, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<Element> read(std::span<const std::uint8_t> bytes, std::size_t at) {
    const auto element = SNMPBER::read(bytes, at, kMaxLengthBytes);
    if (!element) return std::nullopt;
    return Element{element->tag, element->content, element->next};
}

std::optional<std::int64_t> readInt(std::span<const std::uint8_t> content) { return SNMPBER::readInteger(content); }

std::optional<std::vector<std::uint32_t>> readOID(std::span<const std::uint8_t> content) {
    // Unlike the shared reader, the agent leaves an unfinished last arc out, as long as that arc
    // would still fit 32 bits.
    std::size_t end = content.size();
    while (end > 0 && (content[end - 1] & 0x80)) --end;
    if (end == 0) return std::nullopt;  // not even the first sub-identifier ends
    std::uint64_t unfinished = 0;
    for (std::size_t i = end; i < content.size(); ++i) {
        unfinished = (unfinished << 7) | (content[i] & 0x7F);
        if (unfinished > 0xFFFFFFFFull) return std::nullopt;
    }
    return SNMPBER::readOID(content.first(end));
}

bool less(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace qv::snmpagent::BER
