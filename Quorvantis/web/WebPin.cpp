#include "Quorvantis/web/WebPin.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <vector>

namespace qv::WebPin {
namespace {

constexpr const char* kPinPrefix = "pbkdf2-sha256$600000$";
constexpr std::size_t kSaltBytes = 16, kResultBytes = 32;

bool pinIsLowerHex(const std::string& text) {
    for (const char ch : text)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    return true;
}

std::optional<std::vector<unsigned char>> pinFromHex(const std::string& text) {
    if (text.size() % 2 != 0 || !pinIsLowerHex(text)) return std::nullopt;
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < text.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::optional<std::array<unsigned char, kResultBytes>> derivePin(const std::string& pin, const unsigned char* salt) {
    std::array<unsigned char, kResultBytes> out{};
    if (PKCS5_PBKDF2_HMAC(pin.data(), static_cast<int>(pin.size()), salt, kSaltBytes, rounds, EVP_sha256(),
                          static_cast<int>(out.size()), out.data()) != 1)
        return std::nullopt;
    return out;
}

}  // namespace

std::string hex(const unsigned char* bytes, std::size_t count) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

bool isStoredForm(const std::string& text) {
    const std::string prefix = kPinPrefix;
    if (text.rfind(prefix, 0) != 0) return false;
    const std::string rest = text.substr(prefix.size());
    const auto dollar = rest.find('$');
    if (dollar != kSaltBytes * 2 || rest.size() != dollar + 1 + kResultBytes * 2) return false;
    return pinIsLowerHex(rest.substr(0, dollar)) && pinIsLowerHex(rest.substr(dollar + 1));
}

std::optional<std::string> storedForm(const std::string& pin) {
    std::array<unsigned char, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
    const auto derived = derivePin(pin, salt.data());
    if (!derived) return std::nullopt;
    return std::string(kPinPrefix) + hex(salt.data(), salt.size()) + "$" + hex(derived->data(), derived->size());
}

bool matches(const std::string& entered, const std::string& stored) {
    if (!isStoredForm(stored)) return false;
    const std::string rest = stored.substr(std::string(kPinPrefix).size());
    const auto salt = pinFromHex(rest.substr(0, kSaltBytes * 2));
    const auto expected = pinFromHex(rest.substr(kSaltBytes * 2 + 1));
    if (!salt || !expected) return false;
    const auto derived = derivePin(entered, salt->data());
    return derived && CRYPTO_memcmp(derived->data(), expected->data(), kResultBytes) == 0;
}

}  // namespace qv::WebPin
