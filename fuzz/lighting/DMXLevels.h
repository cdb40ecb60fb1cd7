#pragma once
// The levels a DMX packet builder places: the first 512 given, padded with zeros to 512.

#include "FuzzSupport.h"
#include "NetCore/lighting/DMXPackets.h"

#include <algorithm>

namespace qv::fuzz {

// Whether `received` is the full universe a builder made from `sent`.
inline bool isFullUniverse(std::span<const std::uint8_t> sent, std::span<const std::uint8_t> received) {
    Bytes expected(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(std::min(sent.size(), DMXPackets::slots)));
    expected.resize(DMXPackets::slots, 0);
    return std::equal(expected.begin(), expected.end(), received.begin(), received.end());
}

}  // namespace qv::fuzz
