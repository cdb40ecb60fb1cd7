#pragma once
// The map of a Janitza meter's own memory of extreme values: which registers hold the lowest and
// highest values and their time stamps, the blocks they are read in (function 3), and how the
// decoded blocks become one DeviceExtreme per live value. Constants and pure functions.
#include "core/modbus/DeviceExtreme.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

class JanitzaMinMax {
public:
    JanitzaMinMax() = delete;

    // One value with memory. Value registers hold 32-bit floats, time registers a signed 32-bit
    // count of seconds since 1970-01-01 UTC, both high word first.
    struct Entry {
        int live;  // the address of the live value, the key of the result
        std::optional<int> min;
        std::optional<int> max;
        std::optional<int> minTime;
        std::optional<int> maxTime;
    };

    // Blocks (first address, register count) that hold the values and the time stamps.
    static constexpr std::array<std::pair<int, int>, 4> valueBlocks = {{{2578, 20}, {3078, 26}, {3358, 54}, {3436, 42}}};
    static constexpr std::array<std::pair<int, int>, 3> timeBlocks = {{{10349, 42}, {10409, 54}, {10503, 42}}};

    // The 32 values with memory, in display order.
    static const std::vector<Entry>& entries();

    // The words of one time block from `start`: under start + i the signed 32-bit number of
    // words[i] (high) and words[i + 1] (low); an odd last word is ignored.
    static std::unordered_map<int, std::int32_t> decodeInts(std::span<const std::uint16_t> words, int start);

    // One record per entry (always 32 keys). A value is taken only when it is finite; a time only
    // when it is at least 1 (0 and below mean that the meter recorded none).
    static std::unordered_map<int, DeviceExtreme> assemble(const std::unordered_map<int, double>& values,
                                                           const std::unordered_map<int, std::int32_t>& times);
};

}  // namespace qv
