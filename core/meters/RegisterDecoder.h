#pragma once
// Reads raw Modbus register words as numbers. Pure functions, safe from any thread.
#include <cstdint>
#include <span>

#include "core/meters/RegisterDataType.h"
#include "core/meters/WordOrder.h"

namespace qv {

class RegisterDecoder {
public:
    RegisterDecoder() = delete;

    // The words of one value (exactly registerWidth(type) of them) as a number, without scaling.
    // Any other word count is not a value: NaN.
    static double decode(std::span<const std::uint16_t> words, RegisterDataType type,
                         WordOrder order = WordOrder::bigEndian);

    // The IEEE single whose bit pattern is high × 65536 + low. NaN and infinities pass unchanged.
    static float float32(std::uint16_t high, std::uint16_t low);
};

}  // namespace qv
