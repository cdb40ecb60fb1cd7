#pragma once
// The browser's side of Web Push for tests: decrypts an "aes128gcm" message (RFC 8291, one record)
// with the subscription's private key and authentication secret. Written against OpenSSL's own HKDF
// and ECDH so that it checks the sender instead of repeating it. No value when anything is off.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/param_build.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::pushtest {

using PushBytes = std::vector<std::uint8_t>;

inline std::optional<PushBytes> pushHkdf(int mode, const PushBytes& key, const PushBytes& salt, const PushBytes& info,
                                         std::size_t length) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!context) return std::nullopt;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(key.data()), key.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()), salt.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<std::uint8_t*>(info.data()), info.size()),
        OSSL_PARAM_construct_end()};
    PushBytes out(length);
    const bool ok = EVP_KDF_derive(context, out.data(), out.size(), params) == 1;
    EVP_KDF_CTX_free(context);
    if (!ok) return std::nullopt;
    return out;
}

// privateScalar: the subscription's 32-byte private key; p256dh its public point; auth 16 bytes.
inline std::optional<PushBytes> decryptWebPush(const PushBytes& message, const PushBytes& privateScalar,
                                               const PushBytes& p256dh, const PushBytes& auth) {
    if (message.size() < 86 + 17 || message[20] != 65) return std::nullopt;
    const PushBytes salt(message.begin(), message.begin() + 16);
    const PushBytes serverPublic(message.begin() + 21, message.begin() + 86);
    const PushBytes record(message.begin() + 86, message.end());

    auto makeKey = [](const PushBytes& point, const PushBytes* scalar) -> EVP_PKEY* {
        OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
        OSSL_PARAM_BLD_push_utf8_string(build, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
        OSSL_PARAM_BLD_push_octet_string(build, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
        BIGNUM* number = scalar ? BN_bin2bn(scalar->data(), static_cast<int>(scalar->size()), nullptr) : nullptr;
        if (number) OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_PRIV_KEY, number);
        OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
        EVP_PKEY* key = nullptr;
        EVP_PKEY_fromdata_init(context);
        EVP_PKEY_fromdata(context, &key, number ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params);
        EVP_PKEY_CTX_free(context);
        OSSL_PARAM_free(params);
        OSSL_PARAM_BLD_free(build);
        BN_free(number);
        return key;
    };
    EVP_PKEY* own = makeKey(p256dh, &privateScalar);
    EVP_PKEY* peer = makeKey(serverPublic, nullptr);
    PushBytes secret(32);
    std::size_t secretLength = secret.size();
    EVP_PKEY_CTX* derive = own ? EVP_PKEY_CTX_new(own, nullptr) : nullptr;
    const bool agreed = derive && peer && EVP_PKEY_derive_init(derive) == 1 &&
                        EVP_PKEY_derive_set_peer(derive, peer) == 1 &&
                        EVP_PKEY_derive(derive, secret.data(), &secretLength) == 1;
    EVP_PKEY_CTX_free(derive);
    EVP_PKEY_free(own);
    EVP_PKEY_free(peer);
    if (!agreed) return std::nullopt;

    auto label = [](const std::string& text) {
        PushBytes bytes(text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    };
    PushBytes keyInfo = label("WebPush: info");
    keyInfo.insert(keyInfo.end(), p256dh.begin(), p256dh.end());
    keyInfo.insert(keyInfo.end(), serverPublic.begin(), serverPublic.end());
    const auto ikm = pushHkdf(EVP_KDF_HKDF_MODE_EXTRACT_AND_EXPAND, secret, auth, keyInfo, 32);
    if (!ikm) return std::nullopt;
    const auto cek = pushHkdf(EVP_KDF_HKDF_MODE_EXTRACT_AND_EXPAND, *ikm, salt, label("Content-Encoding: aes128gcm"), 16);
    const auto nonce = pushHkdf(EVP_KDF_HKDF_MODE_EXTRACT_AND_EXPAND, *ikm, salt, label("Content-Encoding: nonce"), 12);
    if (!cek || !nonce) return std::nullopt;

    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    PushBytes plain(record.size() - 16);
    int written = 0;
    int closing = 0;
    PushBytes tag(record.end() - 16, record.end());
    const bool opened =
        EVP_DecryptInit_ex(cipher, EVP_aes_128_gcm(), nullptr, cek->data(), nonce->data()) == 1 &&
        EVP_DecryptUpdate(cipher, plain.data(), &written, record.data(), static_cast<int>(plain.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(cipher, plain.data() + written, &closing) == 1;
    EVP_CIPHER_CTX_free(cipher);
    if (!opened) return std::nullopt;
    return plain;
}

}  // namespace qv::pushtest
