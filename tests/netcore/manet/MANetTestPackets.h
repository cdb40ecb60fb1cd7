#pragma once
// Hand-built MA-Net2 and MA-Net3 datagrams: a zeroed buffer with the bytes a test names.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace qv::manettest {

using Bytes = std::vector<std::uint8_t>;

inline void put(Bytes& b, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t v : bytes) b.at(at++) = v;
}
inline void putText(Bytes& b, std::size_t at, std::string_view text) {
    for (char c : text) b.at(at++) = static_cast<std::uint8_t>(c);
}

// MA-Net2 header that passes the acceptance test: device type, byte 6 = 0, byte 7 = 0x08, kind.
inline Bytes ma2(std::size_t length, std::uint8_t deviceType, std::uint8_t kind) {
    Bytes b(length, 0);
    b.at(4) = deviceType;
    b.at(7) = 0x08;
    b.at(8) = kind;
    return b;
}

// The full announcement of a grandMA2 console in a session mastered by 192.168.0.105.
inline Bytes consoleFullAnnouncement() {
    Bytes b = ma2(128, 1, 0xB0);
    b[11] = 2;     // master priority Normal
    b[12] = 0x80;  // session slot valid
    b[35] = 1;     // session number
    put(b, 28, {0xC0, 0xA8, 0x00, 0x69});
    put(b, 64, {0x0B, 0x3F, 0x09, 0x03});
    putText(b, 69, "Oberbeleuchter-Main");
    put(b, 100, {0xE4, 0x4F, 0x29, 0x01, 0xE7, 0x98});
    put(b, 116, {0xFF, 0xFF, 0xFF, 0x00});
    b[52] = 0;
    return b;
}

// MA-Net3 detailed announcement ("BS", byte 2 = 8) of `length` bytes.
inline Bytes ma3Detailed(std::size_t length) {
    Bytes b(length, 0);
    b[0] = 'B';
    b[1] = 'S';
    b[2] = 8;
    return b;
}

}  // namespace qv::manettest
