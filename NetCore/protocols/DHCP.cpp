#include "NetCore/protocols/DHCP.h"

#include "NetCore/protocols/WireText.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace qv {

namespace {

constexpr std::size_t headerLength = 240;  // fixed BOOTP fields plus the magic cookie
constexpr std::uint8_t opRequest = 1;
constexpr std::uint8_t opReply = 2;
constexpr std::size_t hardwareLengthOffset = 2;
constexpr std::size_t transactionOffset = 4;
constexpr std::size_t yourIPOffset = 16;
constexpr std::size_t clientHardwareOffset = 28;
constexpr std::size_t clientHardwareField = 16;
constexpr std::size_t cookieOffset = 236;
constexpr std::uint8_t magicCookie[4] = {99, 130, 83, 99};

namespace option {
constexpr std::uint8_t pad = 0;
constexpr std::uint8_t subnetMask = 1;
constexpr std::uint8_t router = 3;
constexpr std::uint8_t domainServers = 6;
constexpr std::uint8_t hostName = 12;
constexpr std::uint8_t leaseTime = 51;
constexpr std::uint8_t messageType = 53;
constexpr std::uint8_t serverIdentifier = 54;
constexpr std::uint8_t end = 255;
}  // namespace option

std::string dotted(const std::uint8_t* p) {
    return wiretext::dottedIPv4(std::span<const std::uint8_t, 4>(p, 4));
}

// Start of the UTF-8 sequence that ends just before `end` (the text is valid UTF-8).
std::size_t lastSequenceStart(const std::string& s, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    return start;
}

char32_t codePointAt(const std::string& s, std::size_t i, std::size_t& length) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    if (lead < 0xE0) {
        length = 2;
        return ((lead & 0x1F) << 6) | (b(1) & 0x3F);
    }
    if (lead < 0xF0) {
        length = 3;
        return ((lead & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    }
    length = 4;
    return ((lead & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// Control and format characters (NUL padding, line ends, byte-order marks) around a name.
bool isControl(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

// Expects valid UTF-8, as produced by wiretext::decodeUTF8.
std::string trimControls(const std::string& s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t length = 0;
        if (!isControl(codePointAt(s, begin, length))) break;
        begin += length;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t start = lastSequenceStart(s, end);
        std::size_t length = 0;
        if (!isControl(codePointAt(s, start, length))) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

}  // namespace

std::optional<DHCP::MessageType> DHCP::messageType(std::uint8_t rawValue) {
    if (rawValue < 1 || rawValue > 8) return std::nullopt;
    return static_cast<MessageType>(rawValue);
}

std::string_view DHCP::label(MessageType type) {
    switch (type) {
        case MessageType::discover: return "DISCOVER";
        case MessageType::offer: return "OFFER";
        case MessageType::request: return "REQUEST";
        case MessageType::decline: return "DECLINE";
        case MessageType::ack: return "ACK";
        case MessageType::nak: return "NAK";
        case MessageType::release: return "RELEASE";
        case MessageType::inform: return "INFORM";
    }
    return {};
}

std::optional<DHCP::Message> DHCP::parse(std::span<const std::uint8_t> payload) {
    const std::size_t size = payload.size();
    if (size < headerLength) return std::nullopt;
    if (payload[0] != opRequest && payload[0] != opReply) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
        if (payload[cookieOffset + i] != magicCookie[i]) return std::nullopt;
    }
    const std::uint8_t* p = payload.data();

    Message m;
    m.transactionID = wiretext::be32(p + transactionOffset);
    const std::size_t hardwareLength = std::min<std::size_t>(p[hardwareLengthOffset], clientHardwareField);
    m.clientMAC = wiretext::hexBytes(payload.subspan(clientHardwareOffset, hardwareLength), ":", true);
    m.yourIP = dotted(p + yourIPOffset);

    std::optional<MessageType> type;
    std::size_t at = headerLength;
    while (at < size) {
        const std::uint8_t code = p[at];
        if (code == option::pad) {
            ++at;
            continue;
        }
        if (code == option::end || at + 1 >= size) break;
        const std::size_t length = p[at + 1];
        const std::size_t value = at + 2;
        if (length > size - value) break;
        const std::uint8_t* v = p + value;
        switch (code) {
            case option::subnetMask:
                if (length >= 4) m.subnetMask = dotted(v);
                break;
            case option::router:
                if (length >= 4) m.router = dotted(v);
                break;
            case option::serverIdentifier:
                if (length >= 4) m.serverID = dotted(v);
                break;
            case option::domainServers:
                m.dns.clear();
                for (std::size_t i = 0; i + 4 <= length; i += 4) m.dns.push_back(dotted(v + i));
                break;
            case option::hostName:
                m.hostname = trimControls(wiretext::decodeUTF8(payload.subspan(value, length)));
                break;
            case option::leaseTime:
                if (length >= 4) m.leaseSeconds = wiretext::be32(v);
                break;
            case option::messageType:
                if (length >= 1) type = messageType(v[0]);
                break;
            default:
                break;
        }
        at = value + length;
    }
    if (!type) return std::nullopt;
    m.type = *type;
    return m;
}

}  // namespace qv
