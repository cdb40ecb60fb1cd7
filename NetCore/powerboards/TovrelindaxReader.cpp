#include "NetCore/powerboards/TovrelindaxReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "NetCore/lighting/PacketText.h"
#include "NetCore/powerboards/TovrelindaxProtocol.h"
#include "NetCore/protocols/WireText.h"

namespace qv::Tovrelindax {

namespace {

// Little-endian, whatever the host order.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

std::string cleanWireText(std::span<const std::uint8_t> bytes) {
    const std::string decoded = wiretext::decodeUTF8(bytes);
    std::string clean;
    clean.reserve(std::min(decoded.size(), wireTextLimit + 4));
    for (std::size_t i = 0; i < decoded.size() && clean.size() < wireTextLimit + 4; ++i) {
        const auto c = static_cast<unsigned char>(decoded[i]);
        if (c < 0x20 || c == 0x7F) continue;
        // C1 controls U+0080…U+009F are encoded C2 80…C2 9F; the text is well-formed here.
        if (c == 0xC2 && i + 1 < decoded.size() && static_cast<unsigned char>(decoded[i + 1]) < 0xA0) {
            ++i;
            continue;
        }
        clean.push_back(static_cast<char>(c));
    }
    clean.resize(packettext::fittingPrefix(clean, wireTextLimit));
    return clean;
}

const std::uint8_t* Reader::take(std::size_t count) {
    if (remaining() < count) throw ParseError::tooShort();
    const std::uint8_t* at = bytes_.data() + position_;
    position_ += count;
    return at;
}

std::uint8_t Reader::byte() { return *take(1); }

bool Reader::flag() { return byte() != 0; }

std::uint16_t Reader::u16() {
    const auto* p = take(2);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Reader::u32() { return le32(take(4)); }

std::uint64_t Reader::u64() {
    const auto* p = take(8);
    return std::uint64_t{le32(p)} | (std::uint64_t{le32(p + 4)} << 32);
}

float Reader::f32() { return std::bit_cast<float>(u32()); }

double Reader::f64() { return std::bit_cast<double>(u64()); }

void Reader::skip(std::size_t count) { take(count); }

std::string Reader::mac() {
    const auto* p = take(6);
    char text[13];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", p[0], p[1], p[2], p[3], p[4], p[5]);
    return text;
}

std::string Reader::ip4() {
    const auto* p = take(4);
    return wiretext::dottedIPv4(std::span<const std::uint8_t, 4>(p, 4));
}

std::string Reader::text() {
    const auto rest = bytes_.subspan(position_);
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(rest.data(), 0, rest.size()));
    const std::size_t length = zero ? static_cast<std::size_t>(zero - rest.data()) : rest.size();
    position_ += zero ? length + 1 : length;
    return cleanWireText(rest.first(length));
}

double Reader::typed(std::uint8_t type) {
    switch (type) {
        case 0: return flag() ? 1.0 : 0.0;
        case 1: return byte();
        case 2: return f32();
        case 3: return u32();
        case 4: return static_cast<std::int32_t>(u32());
        case 5: return f64();
        default: throw ParseError::badType(type);
    }
}

Monitoring Reader::monitoring(int version) {
    Monitoring m;
    m.enabled = flag();
    m.status = statusFromRaw(byte()).value_or(Status::notValid);
    const std::uint8_t type = byte();
    m.value = typed(type);
    m.min = typed(type);
    m.max = typed(type);
    if (version >= 2) {
        m.inUse = typed(type);
        m.hardMax = typed(type);
        m.hardCrit = typed(type);
    }
    return m;
}

}  // namespace qv::Tovrelindax
