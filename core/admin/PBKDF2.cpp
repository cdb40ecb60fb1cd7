#include "core/admin/PBKDF2.h"

#include <openssl/evp.h>

namespace qv::PBKDF2 {

std::vector<std::uint8_t> sha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                                 int iterations, std::size_t length) {
    if (iterations < 1 || length < 1) return {};
    std::vector<std::uint8_t> out(length);
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                          salt.data(), static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(length), out.data()) != 1)
        return {};
    return out;
}

}  // namespace qv::PBKDF2
