#include "core/snmp/BER.h"

namespace qv {

namespace SNMPBER {

namespace {
constexpr std::size_t maxOIDArcs = 128;
}  // namespace

std::optional<Element> read(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t maxLengthBytes) {
    if (offset >= bytes.size() || bytes.size() - offset < 2) return std::nullopt;
    const std::uint8_t tag = bytes[offset];
    if ((tag & 0x1F) == 0x1F) return std::nullopt;  // high tag number form: not used by SNMP
    std::size_t position = offset + 1;
    const std::uint8_t first = bytes[position++];
    std::size_t length = 0;
    if (first < 0x80) {
        length = first;
    } else {
        const std::size_t count = first & 0x7F;
        if (count == 0 || count > maxLengthBytes || count > sizeof length) return std::nullopt;
        if (bytes.size() - position < count) return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | bytes[position++];
    }
    if (length > bytes.size() - position) return std::nullopt;
    Element element;
    element.tag = tag;
    element.content = bytes.subspan(position, length);
    element.next = position + length;
    return element;
}

void appendLength(std::vector<std::uint8_t>& out, std::size_t length) {
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
        return;
    }
    std::uint8_t digits[sizeof(std::size_t)];
    std::size_t count = 0;
    for (std::size_t rest = length; rest > 0; rest >>= 8) digits[count++] = static_cast<std::uint8_t>(rest & 0xFF);
    out.push_back(static_cast<std::uint8_t>(0x80 | count));
    while (count > 0) out.push_back(digits[--count]);
}

void appendTLV(std::vector<std::uint8_t>& out, std::uint8_t tag, std::span<const std::uint8_t> content) {
    out.push_back(tag);
    appendLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
}

std::vector<std::uint8_t> integerContent(std::int64_t value) {
    std::uint8_t bytes[8];
    for (int i = 7; i >= 0; --i) {
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFF);
        value >>= 8;  // arithmetic shift keeps the sign
    }
    std::size_t start = 0;
    // Drop leading bytes that only repeat the sign of the next one.
    while (start < 7 && ((bytes[start] == 0x00 && (bytes[start + 1] & 0x80) == 0) ||
                         (bytes[start] == 0xFF && (bytes[start + 1] & 0x80) != 0)))
        ++start;
    return std::vector<std::uint8_t>(bytes + start, bytes + 8);
}

std::vector<std::uint8_t> unsignedContent(std::uint64_t value) {
    std::vector<std::uint8_t> out;
    std::uint8_t bytes[8];
    int count = 0;
    do {
        bytes[count++] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    } while (value != 0);
    out.reserve(static_cast<std::size_t>(count) + 1);
    if (bytes[count - 1] & 0x80) out.push_back(0x00);
    while (count > 0) out.push_back(bytes[--count]);
    return out;
}

namespace {
void appendBase128(std::vector<std::uint8_t>& out, std::uint64_t value) {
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

std::vector<std::uint8_t> oidContent(std::span<const std::uint32_t> arcs) {
    std::vector<std::uint8_t> out;
    if (arcs.size() < 2) {
        out.push_back(0x00);
        return out;
    }
    out.reserve(arcs.size() + 4);
    appendBase128(out, static_cast<std::uint64_t>(arcs[0]) * 40 + arcs[1]);
    for (std::size_t i = 2; i < arcs.size(); ++i) appendBase128(out, arcs[i]);
    return out;
}

std::optional<std::int64_t> readInteger(std::span<const std::uint8_t> content) {
    if (content.empty() || content.size() > 8) return std::nullopt;
    std::uint64_t value = (content[0] & 0x80) ? ~0ull : 0ull;
    for (const std::uint8_t byte : content) value = (value << 8) | byte;
    return static_cast<std::int64_t>(value);
}

std::optional<std::uint64_t> readUnsigned(std::span<const std::uint8_t> content) {
    if (content.empty()) return std::nullopt;
    std::size_t start = 0;
    while (start < content.size() && content[start] == 0) ++start;
    if (content.size() - start > 8) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = start; i < content.size(); ++i) value = (value << 8) | content[i];
    return value;
}

std::optional<std::vector<std::uint32_t>> readOID(std::span<const std::uint8_t> content) {
    if (content.empty()) return std::nullopt;
    std::vector<std::uint32_t> arcs;
    arcs.reserve(content.size() + 1);
    std::uint64_t value = 0;
    bool pending = false;
    bool first = true;
    for (const std::uint8_t byte : content) {
        value = (value << 7) | (byte & 0x7F);
        pending = true;
        // The first subidentifier may carry 80 more than one arc can hold.
        if (value > 0xFFFFFFFFull + (first ? 80 : 0)) return std::nullopt;
        if (byte & 0x80) continue;
        if (first) {
            if (value < 80) {
                arcs.push_back(static_cast<std::uint32_t>(value / 40));
                arcs.push_back(static_cast<std::uint32_t>(value % 40));
            } else {
                arcs.push_back(2);
                arcs.push_back(static_cast<std::uint32_t>(value - 80));
            }
            first = false;
        } else {
            arcs.push_back(static_cast<std::uint32_t>(value));
        }
        if (arcs.size() > maxOIDArcs) return std::nullopt;
        value = 0;
        pending = false;
    }
    if (pending) return std::nullopt;  // the last arc never ended
    return arcs;
}

}  // namespace SNMPBER

}  // namespace qv
