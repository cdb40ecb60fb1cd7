#include "NetCore/snmp/SNMPBER.h"

namespace qv {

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
