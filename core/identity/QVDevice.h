#pragma once
// The device id that names a machine by its public signing key: the first 32 of the 64 lower-case
// hex digits of the key's SHA-256.
#include "core/identity/TrustText.h"

namespace qv {

class QVDevice {
public:
    QVDevice() = delete;

    static std::string id(std::span<const std::uint8_t> publicKey);
    // Exactly 32 characters, each "0"-"9" or "a"-"f".
    static bool isValidID(std::string_view text);
};

}  // namespace qv
