#pragma once
// The byte writer of the board simulator: a growing little-endian packet.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::tovrelindaxsim {

class Writer {
public:
    std::vector<std::uint8_t> bytes;

    void u8(std::uint64_t value) { bytes.push_back(static_cast<std::uint8_t>(value & 0xFF)); }
    void u16(std::uint64_t value) {
        u8(value);
        u8(value >> 8);
    }
    void u32(std::uint64_t value) {
        u16(value & 0xFFFF);
        u16((value >> 16) & 0xFFFF);
    }
    void u64(std::uint64_t value) {
        u32(value & 0xFFFFFFFFu);
        u32(value >> 32);
    }
    void f32(double value) { u32(std::bit_cast<std::uint32_t>(static_cast<float>(value))); }
    void text(std::string_view value) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        u8(0);
    }
    // A value in one of the board's value types: 0 and 1 one byte, 2 a float, 3 unsigned 32 bits
    // (negative values as 0), 4 signed 32 bits, anything else a double (low half first).
    void typed(int type, double value) {
        switch (type) {
            case 0:
            case 1: u8(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); return;
            case 2: f32(value); return;
            case 3: u32(static_cast<std::uint32_t>(std::fmax(value, 0.0))); return;
            case 4: u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(value))); return;
            default: u64(std::bit_cast<std::uint64_t>(value)); return;
        }
    }
};

}  // namespace qv::tovrelindaxsim
