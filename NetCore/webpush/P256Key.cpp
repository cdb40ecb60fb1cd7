#include "NetCore/webpush/P256Key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <stdexcept>

namespace qv {
namespace {

// Builds a key of the P-256 group from its public point and, when given, its private scalar;
// nullptr when OpenSSL refuses them (a point off the curve included).
EVP_PKEY* p256KeyFromParts(std::span<const std::uint8_t> point, const BIGNUM* scalar) {
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    if (!build) return nullptr;
    EVP_PKEY* key = nullptr;
    OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
    OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
    if (scalar) OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_PRIV_KEY, scalar);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    if (params && context && EVP_PKEY_fromdata_init(context) == 1)
        EVP_PKEY_fromdata(context, &key, scalar ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    return key;
}

}  // namespace

void P256Key::PublicDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

void P256Key::freeKey(EVP_PKEY* key) { EVP_PKEY_free(key); }

P256Key P256Key::generate() {
    EVP_PKEY* key = EVP_EC_gen("prime256v1");
    if (!key) throw std::runtime_error("P-256-Schlüssel nicht erzeugt");
    return P256Key(key);
}

std::optional<P256Key> P256Key::fromPrivateScalar(std::span<const std::uint8_t> scalar) {
    if (scalar.size() != 32) return std::nullopt;
    EC_GROUP* group = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
    BIGNUM* number = BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), nullptr);
    EC_POINT* point = group ? EC_POINT_new(group) : nullptr;
    EVP_PKEY* key = nullptr;
    // The scalar must lie in 1 … n-1; the public point is n·G computed here.
    if (group && number && point && !BN_is_zero(number) && BN_cmp(number, EC_GROUP_get0_order(group)) < 0 &&
        EC_POINT_mul(group, point, number, nullptr, nullptr, nullptr) == 1) {
        Bytes encoded(65);
        if (EC_POINT_point2oct(group, point, POINT_CONVERSION_UNCOMPRESSED, encoded.data(), encoded.size(), nullptr) == 65)
            key = p256KeyFromParts(encoded, number);
    }
    EC_POINT_free(point);
    BN_clear_free(number);
    EC_GROUP_free(group);
    if (!key) return std::nullopt;
    return P256Key(key);
}

P256Key::Bytes P256Key::privateScalar() const {
    BIGNUM* number = nullptr;
    Bytes out(32);
    if (EVP_PKEY_get_bn_param(key_.get(), OSSL_PKEY_PARAM_PRIV_KEY, &number) != 1 ||
        BN_bn2binpad(number, out.data(), 32) != 32)
        out.clear();
    BN_clear_free(number);
    return out;
}

P256Key::Bytes P256Key::publicUncompressed() const {
    Bytes out(65);
    std::size_t length = 0;
    if (EVP_PKEY_get_octet_string_param(key_.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, out.data(), out.size(),
                                        &length) != 1)
        return {};
    out.resize(length);
    return out;
}

P256Key::PublicHandle P256Key::publicFromUncompressed(std::span<const std::uint8_t> point) {
    if (point.size() != 65 || point[0] != 0x04) return nullptr;
    return PublicHandle(p256KeyFromParts(point, nullptr));
}

}  // namespace qv
