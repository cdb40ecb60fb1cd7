#pragma once
// Builds raw register words the way a meter sends them, for decoding tests.
#include <bit>
#include <cstdint>
#include <vector>

namespace qv::test {

// A 32-bit float as two big-endian registers (high word first).
inline void appendFloat(std::vector<std::uint16_t>& words, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    words.push_back(static_cast<std::uint16_t>(bits >> 16));
    words.push_back(static_cast<std::uint16_t>(bits & 0xFFFF));
}

// `count` floats: first, first + step, ...
inline std::vector<std::uint16_t> floatWords(int count, float first, float step) {
    std::vector<std::uint16_t> words;
    for (int i = 0; i < count; ++i) appendFloat(words, first + step * static_cast<float>(i));
    return words;
}

}  // namespace qv::test
