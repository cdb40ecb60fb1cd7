#include "core/meters/RegisterDecoder.h"

#include <bit>
#include <limits>

namespace qv {

float RegisterDecoder::float32(std::uint16_t high, std::uint16_t low) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(high) << 16 | low);
}

double RegisterDecoder::decode(std::span<const std::uint16_t> words, RegisterDataType type,
                               WordOrder order) {
    const std::size_t width = static_cast<std::size_t>(registerWidth(type));
    if (words.size() != width) return std::numeric_limits<double>::quiet_NaN();

    std::uint64_t n = 0;
    if (order == WordOrder::wordSwapped) {
        for (std::size_t i = width; i-- > 0;) n = n << 16 | words[i];
    } else {
        for (std::uint16_t word : words) n = n << 16 | word;
    }

    switch (type) {
    case RegisterDataType::float32: return std::bit_cast<float>(static_cast<std::uint32_t>(n));
    case RegisterDataType::float64: return std::bit_cast<double>(n);
    case RegisterDataType::int16: return static_cast<std::int16_t>(static_cast<std::uint16_t>(n));
    case RegisterDataType::uint16: return static_cast<std::uint16_t>(n);
    case RegisterDataType::int32: return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    case RegisterDataType::uint32: return static_cast<std::uint32_t>(n);
    case RegisterDataType::int64: return static_cast<double>(static_cast<std::int64_t>(n));
    case RegisterDataType::uint64: return static_cast<double>(n);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace qv
