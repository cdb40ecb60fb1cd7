#include "core/identity/Ed25519.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace qv {

namespace {

struct Ed25519KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct Ed25519ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Ed25519Key = std::unique_ptr<EVP_PKEY, Ed25519KeyFree>;
using Ed25519Context = std::unique_ptr<EVP_MD_CTX, Ed25519ContextFree>;

Ed25519Key ed25519PrivateKeyOf(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != Ed25519::keySize) return nullptr;
    return Ed25519Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes.data(), bytes.size()));
}

Ed25519Key ed25519PublicKeyOf(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != Ed25519::keySize) return nullptr;
    return Ed25519Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes.data(), bytes.size()));
}

}  // namespace

TrustBytes secureRandomBytes(std::size_t count) {
    TrustBytes bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("Zufallsquelle nicht verfügbar");
    return bytes;
}

TrustBytes Ed25519::newPrivateKey() { return secureRandomBytes(keySize); }

std::optional<TrustBytes> Ed25519::publicKey(std::span<const std::uint8_t> privateKey) {
    Ed25519Key key = ed25519PrivateKeyOf(privateKey);
    if (!key) return std::nullopt;
    TrustBytes bytes(keySize);
    std::size_t length = bytes.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), bytes.data(), &length) != 1 || length != keySize) return std::nullopt;
    return bytes;
}

std::optional<TrustBytes> Ed25519::sign(std::span<const std::uint8_t> privateKey, std::span<const std::uint8_t> message) {
    Ed25519Key key = ed25519PrivateKeyOf(privateKey);
    Ed25519Context context(EVP_MD_CTX_new());
    if (!key || !context) return std::nullopt;
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return std::nullopt;
    TrustBytes signature(signatureSize);
    std::size_t length = signature.size();
    if (EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size()) != 1 ||
        length != signatureSize)
        return std::nullopt;
    return signature;
}

bool Ed25519::verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                     std::span<const std::uint8_t> signature) {
    if (signature.size() != signatureSize) return false;
    Ed25519Key key = ed25519PublicKeyOf(publicKey);
    Ed25519Context context(EVP_MD_CTX_new());
    if (!key || !context) return false;
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

bool Ed25519::isPublicKey(std::span<const std::uint8_t> publicKey) { return ed25519PublicKeyOf(publicKey) != nullptr; }

}  // namespace qv
