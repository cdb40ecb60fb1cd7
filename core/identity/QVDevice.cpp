#include "core/identity/QVDevice.h"

namespace qv {

std::string QVDevice::id(std::span<const std::uint8_t> publicKey) { return sha256HexOf(publicKey).substr(0, 32); }

bool QVDevice::isValidID(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace qv
