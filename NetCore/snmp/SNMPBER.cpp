#include "NetCore/snmp/SNMPBER.h"

namespace qv {

namespace SNMPBER {

namespace {
constexpr std::size_t maxOIDArcs = 128;
constexpr std::size_t maxLengthBytes = 4;
}  // namespace

std::optional<Element> read(std::span<const std::uint8_t> bytes, std::size_t offset) {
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
        if (count == 0 || count > maxLengthBytes) return std::nullopt;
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

std::vector<std::uint8_t> oidContent(const SNMPOIDArcs& arcs) {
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

std::optional<SNMPOIDArcs> readOID(std::span<const std::uint8_t> content) {
    if (content.empty()) return std::nullopt;
    SNMPOIDArcs arcs;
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

// MARK: - Wire values

namespace {
SNMPWireValue wire(std::uint8_t tag, std::vector<std::uint8_t> content) {
    SNMPWireValue value;
    value.tag = tag;
    value.content = std::move(content);
    return value;
}
}  // namespace

SNMPWireValue SNMPWireValue::integer(std::int64_t value) {
    return wire(SNMPBER::integer, SNMPBER::integerContent(value));
}
SNMPWireValue SNMPWireValue::octets(std::string_view bytes) {
    return wire(SNMPBER::octetString, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
SNMPWireValue SNMPWireValue::octets(std::span<const std::uint8_t> bytes) {
    return wire(SNMPBER::octetString, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
SNMPWireValue SNMPWireValue::oid(const SNMPOIDArcs& arcs) {
    return wire(SNMPBER::objectIdentifier, SNMPBER::oidContent(arcs));
}
SNMPWireValue SNMPWireValue::ipAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return wire(SNMPBER::ipAddress, {a, b, c, d});
}
SNMPWireValue SNMPWireValue::counter32(std::uint32_t value) {
    return wire(SNMPBER::counter32, SNMPBER::unsignedContent(value));
}
SNMPWireValue SNMPWireValue::gauge32(std::uint32_t value) {
    return wire(SNMPBER::gauge32, SNMPBER::unsignedContent(value));
}
SNMPWireValue SNMPWireValue::timeTicks(std::uint32_t value) {
    return wire(SNMPBER::timeTicks, SNMPBER::unsignedContent(value));
}
SNMPWireValue SNMPWireValue::counter64(std::uint64_t value) {
    return wire(SNMPBER::counter64, SNMPBER::unsignedContent(value));
}
SNMPWireValue SNMPWireValue::null() { return wire(SNMPBER::null, {}); }
SNMPWireValue SNMPWireValue::noSuchObject() { return wire(SNMPBER::noSuchObject, {}); }
SNMPWireValue SNMPWireValue::noSuchInstance() { return wire(SNMPBER::noSuchInstance, {}); }
SNMPWireValue SNMPWireValue::endOfMibView() { return wire(SNMPBER::endOfMibView, {}); }

std::optional<SNMPValue> SNMPWireValue::decoded() const {
    const std::span<const std::uint8_t> bytes(content);
    switch (tag) {
        case SNMPBER::integer: {
            auto value = SNMPBER::readInteger(bytes);
            if (!value) return std::nullopt;
            return SNMPValue::integer(*value);
        }
        case SNMPBER::octetString: return SNMPValue::string(bytes);
        case SNMPBER::null:
            if (!content.empty()) return std::nullopt;
            return SNMPValue::null();
        case SNMPBER::objectIdentifier: {
            auto arcs = SNMPBER::readOID(bytes);
            if (!arcs) return std::nullopt;
            return SNMPValue::oid(SNMPOID::format(*arcs));
        }
        case SNMPBER::ipAddress:
            if (content.size() != 4) return std::nullopt;
            return SNMPValue::ip(std::to_string(content[0]) + "." + std::to_string(content[1]) + "." +
                                 std::to_string(content[2]) + "." + std::to_string(content[3]));
        case SNMPBER::counter32:
        case SNMPBER::counter64:
        case SNMPBER::gauge32:
        case SNMPBER::timeTicks: {
            auto value = SNMPBER::readUnsigned(bytes);
            if (!value) return std::nullopt;
            if (tag == SNMPBER::gauge32) return SNMPValue::gauge(*value);
            if (tag == SNMPBER::timeTicks) return SNMPValue::ticks(*value);
            return SNMPValue::counter(*value);
        }
        case SNMPBER::noSuchObject:
        case SNMPBER::noSuchInstance:
        case SNMPBER::endOfMibView: return SNMPValue::noSuch();
        default:
            if (tag & 0x20) return std::nullopt;  // constructed: no scalar value
            return SNMPValue::string(bytes);
    }
}

// MARK: - Messages

namespace {

void appendInteger(std::vector<std::uint8_t>& out, std::int64_t value) {
    const auto content = SNMPBER::integerContent(value);
    SNMPBER::appendTLV(out, SNMPBER::integer, content);
}

// A TLV whose content is built afterwards: the length is patched in by `close`.
std::size_t openConstructed(std::vector<std::uint8_t>& out, std::uint8_t tag) {
    out.push_back(tag);
    out.push_back(0);  // placeholder
    return out.size();
}

void closeConstructed(std::vector<std::uint8_t>& out, std::size_t contentStart) {
    const std::size_t length = out.size() - contentStart;
    if (length < 0x80) {
        out[contentStart - 1] = static_cast<std::uint8_t>(length);
        return;
    }
    std::vector<std::uint8_t> lengthBytes;
    SNMPBER::appendLength(lengthBytes, length);
    out[contentStart - 1] = lengthBytes[0];
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(contentStart), lengthBytes.begin() + 1, lengthBytes.end());
}

bool isKnownPDU(std::uint8_t tag) {
    switch (static_cast<SNMPPDUType>(tag)) {
        case SNMPPDUType::get:
        case SNMPPDUType::getNext:
        case SNMPPDUType::response:
        case SNMPPDUType::set:
        case SNMPPDUType::getBulk:
        case SNMPPDUType::inform:
        case SNMPPDUType::trapV2:
        case SNMPPDUType::report: return true;
    }
    return false;
}

std::optional<std::int64_t> readIntegerElement(std::span<const std::uint8_t> bytes, std::size_t& offset) {
    auto element = SNMPBER::read(bytes, offset);
    if (!element || element->tag != SNMPBER::integer) return std::nullopt;
    offset = element->next;
    return SNMPBER::readInteger(element->content);
}

}  // namespace

std::vector<std::uint8_t> SNMPMessage::encode() const {
    std::vector<std::uint8_t> out;
    std::size_t estimate = 32 + community.size();
    for (const auto& binding : varBinds) estimate += binding.oid.size() + binding.value.content.size() + 12;
    out.reserve(estimate);

    const std::size_t message = openConstructed(out, SNMPBER::sequence);
    appendInteger(out, version);
    SNMPBER::appendTLV(out, SNMPBER::octetString,
                       {reinterpret_cast<const std::uint8_t*>(community.data()), community.size()});
    const std::size_t pdu = openConstructed(out, static_cast<std::uint8_t>(type));
    appendInteger(out, requestID);
    appendInteger(out, errorStatus);
    appendInteger(out, errorIndex);
    const std::size_t list = openConstructed(out, SNMPBER::sequence);
    for (const auto& binding : varBinds) {
        const std::size_t entry = openConstructed(out, SNMPBER::sequence);
        SNMPBER::appendTLV(out, SNMPBER::objectIdentifier, SNMPBER::oidContent(binding.oid));
        SNMPBER::appendTLV(out, binding.value.tag, binding.value.content);
        closeConstructed(out, entry);
    }
    closeConstructed(out, list);
    closeConstructed(out, pdu);
    closeConstructed(out, message);
    return out;
}

std::optional<SNMPMessage> SNMPMessage::decode(std::span<const std::uint8_t> bytes) {
    auto outer = SNMPBER::read(bytes, 0);
    if (!outer || outer->tag != SNMPBER::sequence) return std::nullopt;
    const auto body = outer->content;

    SNMPMessage message;
    std::size_t offset = 0;
    auto version = readIntegerElement(body, offset);
    if (!version) return std::nullopt;
    message.version = *version;

    auto community = SNMPBER::read(body, offset);
    if (!community || community->tag != SNMPBER::octetString) return std::nullopt;
    message.community.assign(community->content.begin(), community->content.end());
    offset = community->next;

    auto pdu = SNMPBER::read(body, offset);
    if (!pdu || !isKnownPDU(pdu->tag) || pdu->next != body.size()) return std::nullopt;
    message.type = static_cast<SNMPPDUType>(pdu->tag);

    const auto fields = pdu->content;
    std::size_t position = 0;
    auto requestID = readIntegerElement(fields, position);
    auto errorStatus = requestID ? readIntegerElement(fields, position) : std::nullopt;
    auto errorIndex = errorStatus ? readIntegerElement(fields, position) : std::nullopt;
    if (!errorIndex) return std::nullopt;
    message.requestID = *requestID;
    message.errorStatus = *errorStatus;
    message.errorIndex = *errorIndex;

    auto list = SNMPBER::read(fields, position);
    if (!list || list->tag != SNMPBER::sequence || list->next != fields.size()) return std::nullopt;

    const auto entries = list->content;
    std::size_t cursor = 0;
    while (cursor < entries.size()) {
        auto entry = SNMPBER::read(entries, cursor);
        if (!entry || entry->tag != SNMPBER::sequence) return std::nullopt;
        cursor = entry->next;
        const auto pair = entry->content;
        auto name = SNMPBER::read(pair, 0);
        if (!name || name->tag != SNMPBER::objectIdentifier) return std::nullopt;
        auto arcs = SNMPBER::readOID(name->content);
        if (!arcs) return std::nullopt;
        auto value = SNMPBER::read(pair, name->next);
        if (!value || value->next != pair.size()) return std::nullopt;
        SNMPVarBind binding;
        binding.oid = std::move(*arcs);
        binding.value.tag = value->tag;
        binding.value.content.assign(value->content.begin(), value->content.end());
        message.varBinds.push_back(std::move(binding));
    }
    return message;
}

}  // namespace qv
