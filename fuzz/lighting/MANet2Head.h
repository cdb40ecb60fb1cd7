#pragma once
// Seeds of the MA-Net targets: an MA-Net2 datagram head with the device type, the fixed zero and
// the message kind the parsers look for; the rest of the datagram is zero.
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace qv::fuzz {

inline Bytes ma2(std::size_t size, std::uint8_t deviceType, std::uint8_t kind) {
    Bytes d(size, 0);
    d[4] = deviceType;
    d[7] = 8;
    d[8] = kind;
    return d;
}

}  // namespace qv::fuzz
