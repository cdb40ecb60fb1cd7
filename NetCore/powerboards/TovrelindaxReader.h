#pragma once
// The cursor over one board packet: little-endian integers and floats, MAC and IPv4 fields,
// zero-terminated texts and monitoring records. Every read moves the position on and throws
// ParseError (short) when the bytes run out; a failed read leaves the packet unusable, so the
// caller drops it whole.
//
//   Tovrelindax::Reader reader(bytes);
//   const auto version = reader.u16();
//   const std::string name = reader.text();   // never fails; cleaned and capped
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "NetCore/powerboards/TovrelindaxReadings.h"

namespace qv::Tovrelindax {

// The longest text a packet field yields, in bytes (cut at a character boundary). Board labels
// are short; the cap keeps a hostile packet from carrying pages of text into problems, pushes
// and the web app.
constexpr std::size_t wireTextLimit = 256;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    bool atEnd() const { return position_ >= bytes_.size(); }

    std::uint8_t byte();
    bool flag();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    float f32();
    double f64();
    void skip(std::size_t count);
    // 12 lower-case hexadecimal digits.
    std::string mac();
    // Dotted decimal, first byte first.
    std::string ip4();
    // The bytes up to the next zero byte (consumed) or the end, as UTF-8 with every ill-formed
    // sequence replaced by U+FFFD, without control characters, at most wireTextLimit bytes. Never
    // fails.
    std::string text();
    // One typed value (types 0 to 5); another type throws ParseError (badType).
    double typed(std::uint8_t type);
    // One monitoring record; from version 2 with inUse, hardMax and hardCrit.
    Monitoring monitoring(int version);

private:
    const std::uint8_t* take(std::size_t count);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// A received text made safe to show: ill-formed UTF-8 repaired, control characters (C0, DEL, C1)
// removed, cut to wireTextLimit bytes at a character boundary.
std::string cleanWireText(std::span<const std::uint8_t> bytes);

}  // namespace qv::Tovrelindax
