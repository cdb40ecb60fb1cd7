#include "NetCore/protocols/MDNS.h"

#include "NetCore/protocols/WireText.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::size_t headerLength = 12;
constexpr std::size_t maxLabel = 63;
constexpr std::size_t maxQuestions = 65535;
constexpr int maxPointers = 20;
constexpr std::uint16_t classIN = 1;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void putName(std::vector<std::uint8_t>& out, const std::string& name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t dot = name.find('.', start);
        if (dot == std::string::npos) dot = name.size();
        const std::size_t length = std::min(dot - start, maxLabel);
        if (length > 0) {
            out.push_back(static_cast<std::uint8_t>(length));
            out.insert(out.end(), name.begin() + static_cast<std::ptrdiff_t>(start),
                       name.begin() + static_cast<std::ptrdiff_t>(start + length));
        }
        start = dot + 1;
    }
    out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> MDNS::query(const std::vector<std::string>& names, std::uint16_t type) {
    const std::size_t count = std::min(names.size(), maxQuestions);
    std::vector<std::uint8_t> out;
    out.reserve(headerLength + count * 32);
    put16(out, 0);  // identifier
    put16(out, 0);  // flags: standard query
    put16(out, static_cast<std::uint16_t>(count));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    for (std::size_t i = 0; i < count; ++i) {
        putName(out, names[i]);
        put16(out, type);
        put16(out, classIN);  // without the unicast-response bit
    }
    return out;
}

std::optional<std::string> MDNS::readName(std::span<const std::uint8_t> packet, std::size_t& position) {
    const std::size_t size = packet.size();
    std::size_t p = position;
    std::optional<std::size_t> after;  // position behind the name at its starting place
    int pointers = 0;
    std::string name;
    while (true) {
        if (p >= size) return std::nullopt;
        const std::uint8_t byte = packet[p];
        if (byte == 0) {
            position = after ? *after : p + 1;
            if (name.empty()) return std::string(".");
            name.push_back('.');
            return name;
        }
        if (byte >= 0xC0) {
            if (p + 1 >= size || pointers >= maxPointers) return std::nullopt;
            ++pointers;
            if (!after) after = p + 2;
            p = (static_cast<std::size_t>(byte & 0x3F) << 8) | packet[p + 1];
            continue;
        }
        const std::size_t length = byte;
        if (length > size - p - 1) return std::nullopt;
        if (!name.empty()) name.push_back('.');
        name += wiretext::decodeUTF8(packet.subspan(p + 1, length));
        p += 1 + length;
    }
}

std::map<std::string, std::string> MDNS::parseTXT(std::span<const std::uint8_t> data) {
    std::map<std::string, std::string> values;
    std::size_t p = 0;
    while (p < data.size()) {
        const std::size_t length = data[p];
        if (length == 0 || length > data.size() - p - 1) break;
        const std::string entry = wiretext::decodeUTF8(data.subspan(p + 1, length));
        p += 1 + length;
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == entry.size()) continue;
        values[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return values;
}

std::vector<MDNS::Answer> MDNS::parse(std::span<const std::uint8_t> packet) {
    std::vector<Answer> answers;
    const std::size_t size = packet.size();
    if (size < headerLength || (packet[2] & 0x80) == 0) return answers;
    const std::uint8_t* h = packet.data();
    const std::size_t questions = wiretext::be16(h + 4);
    const std::size_t records = std::size_t{wiretext::be16(h + 6)} + wiretext::be16(h + 8) + wiretext::be16(h + 10);

    std::size_t pos = headerLength;
    for (std::size_t i = 0; i < questions; ++i) {
        if (!readName(packet, pos) || size - pos < 4) return answers;
        pos += 4;  // type and class
    }

    for (std::size_t i = 0; i < records; ++i) {
        auto owner = readName(packet, pos);
        if (!owner || size - pos < 10) break;
        const std::uint16_t type = wiretext::be16(h + pos);
        const std::size_t dataLength = wiretext::be16(h + pos + 8);
        const std::size_t data = pos + 10;
        if (dataLength > size - data) break;
        // The next record follows this record's data, wherever names inside it pointed.
        pos = data + dataLength;

        switch (type) {
            case typePTR: {
                std::size_t at = data;
                if (auto target = readName(packet, at)) answers.emplace_back(Ptr{std::move(*owner), std::move(*target)});
                break;
            }
            case typeSRV: {
                if (dataLength < 7) break;
                std::size_t at = data + 6;
                if (auto target = readName(packet, at)) {
                    answers.emplace_back(Srv{std::move(*owner), std::move(*target), wiretext::be16(h + data + 4)});
                }
                break;
            }
            case typeTXT:
                answers.emplace_back(Txt{std::move(*owner), parseTXT(packet.subspan(data, dataLength))});
                break;
            case typeA:
                if (dataLength == 4) {
                    answers.emplace_back(A{std::move(*owner),
                                           wiretext::dottedIPv4(std::span<const std::uint8_t, 4>(h + data, 4))});
                }
                break;
            default:
                break;
        }
    }
    return answers;
}

}  // namespace qv
