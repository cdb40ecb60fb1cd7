#pragma once
// A P-256 private key (with its public half) on OpenSSL, for the two uses of Web Push: the
// application server's VAPID signing key and the fresh key-agreement key of every message.
//
//   auto key = P256Key::generate();
//   auto raw = key.privateScalar();                    // 32 bytes, the stored form
//   auto same = P256Key::fromPrivateScalar(raw);       // no value: the bytes are no P-256 key
//   auto point = key.publicUncompressed();             // 65 bytes: 0x04, X, Y
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace qv {

class P256Key {
public:
    using Bytes = std::vector<std::uint8_t>;

    static P256Key generate();
    static std::optional<P256Key> fromPrivateScalar(std::span<const std::uint8_t> scalar);

    Bytes privateScalar() const;
    Bytes publicUncompressed() const;
    EVP_PKEY* handle() const { return key_.get(); }

    // A public key from its uncompressed point (65 bytes, 0x04 first, on the curve); no value else.
    struct PublicDeleter {
        void operator()(EVP_PKEY* key) const;
    };
    using PublicHandle = std::unique_ptr<EVP_PKEY, PublicDeleter>;
    static PublicHandle publicFromUncompressed(std::span<const std::uint8_t> point);

private:
    explicit P256Key(EVP_PKEY* key) : key_(key, [](EVP_PKEY* k) { freeKey(k); }) {}
    static void freeKey(EVP_PKEY* key);
    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace qv
