#pragma once
// The meter vocabulary: the Janitza UMG register map (main block 19000, extended blocks, derived
// ratios above 90000) and the decoding of its blocks of 32-bit floats.
//
// One poll of a Janitza meter: decode() the main block, decodeBlock() each extended block into the
// same map (a failed block contributes nothing), then addDerived().
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/meters/MeasuredValue.h"
#include "core/meters/MeterValues.h"

namespace qv {

class JanitzaRegisterMap {
public:
    JanitzaRegisterMap() = delete;

    // The main block 19000 ... 19121, read in one request with function 3.
    static constexpr int startAddress = 19000;
    static constexpr int registerCount = 122;

    // Further blocks (first address, register count), each read in its own request.
    static constexpr std::array<std::pair<int, int>, 5> extendedBlocks = {
        {{800, 100}, {900, 42}, {10085, 6}, {10873, 4}, {11631, 12}}};

    // Addresses of the phasor parts L1, L2, L3 (no MeasuredValue of their own).
    struct Phasors {
        std::array<int, 3> re;
        std::array<int, 3> im;
    };
    static constexpr Phasors voltagePhasors = {{848, 850, 852}, {854, 856, 858}};
    static constexpr Phasors currentPhasors = {{926, 928, 930}, {932, 934, 936}};

    // The total power factor of block 800 (unit none); a dictionary value without an entry in all().
    static constexpr int totalPowerFactor = 826;
    // The derived ratios in percent.
    static constexpr int unbalanceU = 90000;      // U2/U1
    static constexpr int unbalanceI = 90002;      // I2/I1
    static constexpr int starPointShift = 90004;  // U0/U1

    // The 61 values of the main block in block order.
    static const std::vector<MeasuredValue>& measurements();
    // The 18 named values of the extended blocks and the derived ratios, in display order.
    static const std::vector<MeasuredValue>& extended();
    // measurements() followed by extended() (79 values).
    static const std::vector<MeasuredValue>& all();
    static const std::unordered_map<int, MeasuredValue>& byAddress();
    // The values of all() in the group, in the order of all().
    static std::vector<MeasuredValue> measurements(MeasureGroup group);

    // The main block's words as read from 19000: one value per complete table entry. A NaN
    // reading is not a value and is left out; words beyond 122 are ignored.
    static MeterValues decode(std::span<const std::uint16_t> words);
    // Any block of float pairs from `start`: every complete pair under start + i, NaN left out.
    static MeterValues decodeBlock(std::span<const std::uint16_t> words, int start);

    // Sets 90000 (804/806), 90002 (922/924) and 90004 (802/806) in percent, or removes a ratio
    // whose inputs are missing, not finite, or whose divisor is not above 0.001.
    static void addDerived(MeterValues& values);
};

}  // namespace qv
