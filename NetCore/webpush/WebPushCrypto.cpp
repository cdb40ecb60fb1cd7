#include "NetCore/webpush/WebPushCrypto.h"

#include "NetCore/webpush/WebPushURL.h"
#include "platform/Base64.h"
#include "platform/Clock.h"

#include <nlohmann/json.hpp>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cmath>
#include <memory>

namespace qv::WebPushCrypto {
namespace {

Bytes pushHmac(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
    Bytes out(32);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(), &length))
        throw WebPushFailure("HMAC fehlgeschlagen");
    return out;
}

// HKDF-Expand for at most one block (every length used here is 32 bytes or less).
Bytes pushExpand(const Bytes& prk, Bytes info, std::size_t length) {
    info.push_back(0x01);
    Bytes block = pushHmac(prk, info);
    block.resize(length);
    return block;
}

Bytes pushInfo(std::string_view label) {
    Bytes info(label.begin(), label.end());
    info.push_back(0x00);
    return info;
}

Bytes pushSharedSecret(const P256Key& own, EVP_PKEY* peer) {
    std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> context(EVP_PKEY_CTX_new(own.handle(), nullptr),
                                                                   EVP_PKEY_CTX_free);
    std::size_t length = 0;
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 || EVP_PKEY_derive_set_peer(context.get(), peer) != 1 ||
        EVP_PKEY_derive(context.get(), nullptr, &length) != 1)
        throw WebPushFailure("Schlüsselvereinbarung fehlgeschlagen");
    Bytes secret(length);
    if (EVP_PKEY_derive(context.get(), secret.data(), &length) != 1 || length != 32)
        throw WebPushFailure("Schlüsselvereinbarung fehlgeschlagen");
    return secret;
}

Bytes pushSeal(const Bytes& key, const Bytes& nonce, const Bytes& plain) {
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    Bytes out(plain.size() + 16);
    int written = 0;
    int closing = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), out.data(), &written, plain.data(), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out.data() + written, &closing) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, out.data() + plain.size()) != 1)
        throw WebPushFailure("Verschlüsselung fehlgeschlagen");
    return out;
}

// ES256 wants r and s as two 32-byte numbers, not OpenSSL's DER sequence.
Bytes pushSignRaw(const P256Key& key, std::string_view message) {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.handle()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
        throw WebPushFailure("Signatur fehlgeschlagen");
    Bytes der(length);
    if (EVP_DigestSign(context.get(), der.data(), &length, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
        throw WebPushFailure("Signatur fehlgeschlagen");
    const unsigned char* cursor = der.data();
    ECDSA_SIG* signature = d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(length));
    if (!signature) throw WebPushFailure("Signatur fehlgeschlagen");
    Bytes raw(64);
    const bool ok = BN_bn2binpad(ECDSA_SIG_get0_r(signature), raw.data(), 32) == 32 &&
                    BN_bn2binpad(ECDSA_SIG_get0_s(signature), raw.data() + 32, 32) == 32;
    ECDSA_SIG_free(signature);
    if (!ok) throw WebPushFailure("Signatur fehlgeschlagen");
    return raw;
}

}  // namespace

Bytes encrypt(std::span<const std::uint8_t> payload, std::span<const std::uint8_t> p256dh,
              std::span<const std::uint8_t> auth, const P256Key& serverKey, std::optional<Bytes> salt) {
    const auto userAgent = P256Key::publicFromUncompressed(p256dh);
    if (!userAgent) throw WebPushFailure("Schlüssel des Abos ist kein gültiger P-256-Punkt");
    if (!salt) {
        salt = Bytes(16);
        if (RAND_bytes(salt->data(), 16) != 1) throw WebPushFailure("Zufallsquelle nicht verfügbar");
    }
    const Bytes serverPublic = serverKey.publicUncompressed();
    if (serverPublic.size() != 65) throw WebPushFailure("Schlüssel des Servers unbrauchbar");

    const Bytes secret = pushSharedSecret(serverKey, userAgent.get());
    const Bytes prkKey = pushHmac(auth, secret);
    Bytes keyInfo = pushInfo("WebPush: info");
    keyInfo.insert(keyInfo.end(), p256dh.begin(), p256dh.end());
    keyInfo.insert(keyInfo.end(), serverPublic.begin(), serverPublic.end());
    const Bytes ikm = pushExpand(prkKey, keyInfo, 32);
    const Bytes prk = pushHmac(*salt, ikm);
    const Bytes cek = pushExpand(prk, pushInfo("Content-Encoding: aes128gcm"), 16);
    const Bytes nonce = pushExpand(prk, pushInfo("Content-Encoding: nonce"), 12);

    Bytes plain(payload.begin(), payload.end());
    plain.push_back(0x02);
    const Bytes sealed = pushSeal(cek, nonce, plain);

    Bytes out(salt->begin(), salt->end());
    out.insert(out.end(), {0x00, 0x00, 0x10, 0x00, 65});
    out.insert(out.end(), serverPublic.begin(), serverPublic.end());
    out.insert(out.end(), sealed.begin(), sealed.end());
    return out;
}

std::optional<std::string> vapidAudience(const std::string& endpoint) {
    const auto url = WebPushURL::parse(endpoint);
    if (!url) return std::nullopt;
    std::string audience = url->scheme + "://" + url->host;
    if (url->port) audience += ":" + *url->port;
    return audience;
}

std::string vapidClaims(const std::string& audience, std::int64_t expiry, const std::string& subject) {
    // nlohmann's object keeps its keys sorted and dumps compactly: exactly the form asked for.
    return nlohmann::json{{"aud", audience}, {"exp", expiry}, {"sub", subject}}.dump();
}

std::string vapidAuthorization(const std::string& endpoint, const P256Key& key, const std::string& subject) {
    const auto audience = vapidAudience(endpoint);
    if (!audience) throw WebPushFailure("Ungültige Adresse");
    const auto expiry = static_cast<std::int64_t>(std::floor(toUnixSeconds(clock().now()))) + 43200;
    std::string claims;
    try {
        claims = vapidClaims(*audience, expiry, subject);
    } catch (const nlohmann::json::exception&) {
        throw WebPushFailure("VAPID-Angaben nicht kodierbar");
    }
    const std::string signingInput = base64url(vapidHeader) + "." + base64url(claims);
    return "vapid t=" + signingInput + "." + base64url(pushSignRaw(key, signingInput)) +
           ", k=" + base64url(key.publicUncompressed());
}

std::string base64url(std::span<const std::uint8_t> bytes) {
    std::string text = base64Encode(bytes);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '=') continue;
        out.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
    }
    return out;
}

std::string base64url(std::string_view text) {
    return base64url(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<Bytes> fromBase64url(std::string_view text) {
    std::string mapped;
    mapped.reserve(text.size() + 3);
    for (char c : text) mapped.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
    while (mapped.size() % 4 != 0) mapped.push_back('=');
    return base64Decode(mapped);
}

}  // namespace qv::WebPushCrypto
