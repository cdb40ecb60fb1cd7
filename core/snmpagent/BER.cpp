#include "core/snmpagent/BER.h"

#include <algorithm>

namespace qv::snmpagent::BER {

namespace {

constexpr std::size_t kMaxArcs = 128;

void appendBase128(Bytes& out, std::uint64_t value) {
    std::uint8_t groups[10];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

}  // namespace

Bytes tlv(std::uint8_t tag, std::span<const std::uint8_t> content) {
    Bytes out;
    out.reserve(content.size() + 6);
    out.push_back(tag);
    const std::size_t length = content.size();
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
    } else {
        std::uint8_t bytes[sizeof(std::size_t)];
        int count = 0;
        for (std::size_t rest = length; rest != 0; rest >>= 8) bytes[count++] = static_cast<std::uint8_t>(rest & 0xFF);
        out.push_back(static_cast<std::uint8_t>(0x80 | count));
        while (count > 0) out.push_back(bytes[--count]);
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes integer(std::int64_t value) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (56 - 8 * i));
    // Drop leading bytes that only repeat the sign of the next one.
    int first = 0;
    while (first < 7) {
        const bool redundantZero = bytes[first] == 0x00 && (bytes[first + 1] & 0x80) == 0;
        const bool redundantOnes = bytes[first] == 0xFF && (bytes[first + 1] & 0x80) != 0;
        if (!redundantZero && !redundantOnes) break;
        ++first;
    }
    return tlv(tagInteger, std::span<const std::uint8_t>(bytes + first, 8 - first));
}

Bytes unsignedValue(std::uint8_t tag, std::uint32_t value) {
    std::uint8_t bytes[5] = {0,
                             static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                             static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    int first = 1;
    while (first < 4 && bytes[first] == 0) ++first;
    if (bytes[first] & 0x80) --first;  // keep the value positive
    return tlv(tag, std::span<const std::uint8_t>(bytes + first, 5 - first));
}

Bytes oid(std::span<const std::uint32_t> arcs) {
    Bytes content;
    if (arcs.size() < 2) {
        content.push_back(0x00);
        return tlv(tagOID, content);
    }
    content.reserve(arcs.size() + 4);
    appendBase128(content, static_cast<std::uint64_t>(arcs[0]) * 40 + arcs[1]);
    for (std::size_t i = 2; i < arcs.size(); ++i) appendBase128(content, arcs[i]);
    return tlv(tagOID, content);
}

Bytes string(std::string_view text) {
    return tlv(tagOctetString, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<Element> read(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at >= bytes.size() || bytes.size() - at < 2) return std::nullopt;
    Element element;
    element.tag = bytes[at];
    std::size_t pos = at + 1;
    const std::uint8_t first = bytes[pos++];
    std::size_t length = 0;
    if (first < 0x80) {
        length = first;
    } else {
        const std::size_t count = first & 0x7F;
        if (count < 1 || count > 3) return std::nullopt;  // indefinite or absurdly long
        if (bytes.size() - pos < count) return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | bytes[pos++];
    }
    if (bytes.size() - pos < length) return std::nullopt;
    element.value = bytes.subspan(pos, length);
    element.next = pos + length;
    return element;
}

std::optional<std::int64_t> readInt(std::span<const std::uint8_t> content) {
    if (content.empty() || content.size() > 8) return std::nullopt;
    std::uint64_t value = (content[0] & 0x80) ? ~std::uint64_t{0} : 0;
    for (const std::uint8_t b : content) value = (value << 8) | b;
    return static_cast<std::int64_t>(value);
}

std::optional<std::vector<std::uint32_t>> readOID(std::span<const std::uint8_t> content) {
    if (content.empty()) return std::nullopt;
    std::vector<std::uint32_t> arcs;
    std::size_t pos = 0;

    // The first sub-identifier carries the first two arcs; 2.x lets it grow past one byte.
    constexpr std::uint64_t kFirstMax = 80ull + 0xFFFFFFFFull;
    std::uint64_t first = 0;
    bool finished = false;
    while (pos < content.size()) {
        const std::uint8_t b = content[pos++];
        first = (first << 7) | (b & 0x7F);
        if (first > kFirstMax) return std::nullopt;
        if ((b & 0x80) == 0) {
            finished = true;
            break;
        }
    }
    if (!finished) return std::nullopt;
    if (first < 40) {
        arcs = {0, static_cast<std::uint32_t>(first)};
    } else if (first < 80) {
        arcs = {1, static_cast<std::uint32_t>(first - 40)};
    } else {
        arcs = {2, static_cast<std::uint32_t>(first - 80)};
    }

    // An unfinished last arc (its last byte still has bit 7 set) is left out.
    std::uint64_t arc = 0;
    while (pos < content.size()) {
        const std::uint8_t b = content[pos++];
        arc = (arc << 7) | (b & 0x7F);
        if (arc > 0xFFFFFFFFull) return std::nullopt;
        if ((b & 0x80) == 0) {
            if (arcs.size() >= kMaxArcs) return std::nullopt;
            arcs.push_back(static_cast<std::uint32_t>(arc));
            arc = 0;
        }
    }
    return arcs;
}

bool less(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace qv::snmpagent::BER
