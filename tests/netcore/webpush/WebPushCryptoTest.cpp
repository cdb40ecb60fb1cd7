#include "NetCore/webpush/WebPushCrypto.h"
#include "NetCore/webpush/WebPushURL.h"
#include "platform/Clock.h"
#include "support/WebPushDecrypt.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>

using namespace qv;
namespace wpc = qv::WebPushCrypto;

namespace {

wpc::Bytes b64u(const std::string& text) {
    auto bytes = wpc::fromBase64url(text);
    EXPECT_TRUE(bytes) << text;
    return bytes.value_or(wpc::Bytes{});
}

// The worked example of RFC 8291, Appendix A.
struct Rfc8291Example {
    std::string plaintext = "When I grow up, I want to be a watermelon";
    std::string serverPrivate = "yfWPiYE-n46HLnH0KqZOF1fJJU3MYrct3AELtAQ-oRw";
    std::string serverPublic = "BP4z9KsN6nGRTbVYI_c7VJSPQTBtkgcy27mlmlMoZIIgDll6e3vCYLocInmYWAmS6TlzAC8wEqKK6PBru3jl7A8";
    std::string agentPrivate = "q1dXpw3UpT5VOmu_cf_v6ih07Aems3njxI-JWgLcM94";
    std::string agentPublic = "BCVxsr7N_eNgVRqvHtD0zTZsEc6-VV-JvLexhqUzORcxaOzi6-AYWXvTBHm4bjyPjs7Vd8pZGH6SRpkNtoIAiw4";
    std::string salt = "DGv6ra1nlYgDCS1FRnbzlw";
    std::string auth = "BTBZMqHH6r4Tts7J_aSIgg";
    std::string message =
        "DGv6ra1nlYgDCS1FRnbzlwAAEABBBP4z9KsN6nGRTbVYI_c7VJSPQTBtkgcy27mlmlMoZIIgDll6e3vCYLocInmYWAmS6TlzAC8wEqKK6PBru3jl7A_"
        "yl95bQpu6cVPTpK4Mqgkf1CXztLVBSt2Ks3oZwbuwXPXLWyouBWLVWGNWQexSgSxsj_Qulcy4a-fN";
};

wpc::Bytes textBytesOf(const std::string& text) { return wpc::Bytes(text.begin(), text.end()); }

}  // namespace

TEST(WebPushCrypto, EncryptsTheWorkedExampleOfTheStandardToItsBytes) {
    const Rfc8291Example example;
    const auto serverKey = P256Key::fromPrivateScalar(b64u(example.serverPrivate));
    ASSERT_TRUE(serverKey);
    EXPECT_EQ(wpc::base64url(serverKey->publicUncompressed()), example.serverPublic);
    const auto message = wpc::encrypt(textBytesOf(example.plaintext), b64u(example.agentPublic), b64u(example.auth),
                                      *serverKey, b64u(example.salt));
    EXPECT_EQ(wpc::base64url(message), example.message);

    // The browser's side recovers the payload with the delimiter and no padding.
    const auto plain = pushtest::decryptWebPush(message, b64u(example.agentPrivate), b64u(example.agentPublic),
                                               b64u(example.auth));
    ASSERT_TRUE(plain);
    auto expected = textBytesOf(example.plaintext);
    expected.push_back(0x02);
    EXPECT_EQ(*plain, expected);
}

TEST(WebPushCrypto, HeaderBlockRecordSizeAndFreshOutputs) {
    const auto agent = P256Key::generate();
    const wpc::Bytes auth(16, 0x5a);
    const auto server = P256Key::generate();
    const wpc::Bytes salt(16, 0x11);

    const auto empty = wpc::encrypt({}, agent.publicUncompressed(), auth, server, salt);
    ASSERT_EQ(empty.size(), 103u);  // 86 header bytes, the encrypted delimiter, the tag
    EXPECT_EQ(wpc::Bytes(empty.begin(), empty.begin() + 16), salt);
    EXPECT_EQ(wpc::Bytes(empty.begin() + 16, empty.begin() + 21), (wpc::Bytes{0x00, 0x00, 0x10, 0x00, 0x41}));
    EXPECT_EQ(wpc::Bytes(empty.begin() + 21, empty.begin() + 86), server.publicUncompressed());

    // Same payload, default salt and fresh server keys: never the same bytes twice.
    const auto payload = textBytesOf("hallo");
    const auto first = wpc::encrypt(payload, agent.publicUncompressed(), auth, P256Key::generate());
    const auto second = wpc::encrypt(payload, agent.publicUncompressed(), auth, P256Key::generate());
    EXPECT_NE(first, second);
    const auto plain = pushtest::decryptWebPush(first, agent.privateScalar(), agent.publicUncompressed(), auth);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), payload.size() + 1);
}

TEST(WebPushCrypto, RefusesASubscriptionKeyThatIsNoPoint) {
    const auto agentPoint = P256Key::generate().publicUncompressed();
    const wpc::Bytes auth(16, 1);
    const wpc::Bytes missingPrefix(agentPoint.begin() + 1, agentPoint.end());
    wpc::Bytes offCurve = agentPoint;
    offCurve[64] ^= 0x01;
    for (const auto& key : {missingPrefix, offCurve, wpc::Bytes{}})
        EXPECT_THROW(wpc::encrypt({}, key, auth, P256Key::generate()), WebPushFailure);
}

TEST(WebPushCrypto, VapidClaimsOfTheStandardsExampleEncodeByteForByte) {
    // RFC 8292, section 2.4: the header and claims parts of its example token.
    EXPECT_EQ(wpc::base64url(wpc::vapidHeader), "eyJ0eXAiOiJKV1QiLCJhbGciOiJFUzI1NiJ9");
    EXPECT_EQ(wpc::base64url(wpc::vapidClaims("https://push.example.net", 1453523768, "mailto:push@example.com")),
              "eyJhdWQiOiJodHRwczovL3B1c2guZXhhbXBsZS5uZXQiLCJleHAiOjE0NTM1MjM3NjgsInN1YiI6Im1haWx0bzpwdXNoQGV4YW1wbGUuY29tIn0");
}

TEST(WebPushCrypto, VapidTokenCarriesTheAudienceExpiryAndAVerifiableSignature) {
    FakeClock fake(*fromUnixSeconds(1453523768.0 - 43200.0 + 0.75));
    ScopedClock use(fake);
    const auto key = P256Key::generate();
    const auto header = wpc::vapidAuthorization("https://push.example.net/send/abc?x=1", key, "mailto:push@example.com");

    ASSERT_EQ(header.rfind("vapid t=", 0), 0u);
    const auto comma = header.find(", k=");
    ASSERT_NE(comma, std::string::npos);
    const std::string token = header.substr(8, comma - 8);
    EXPECT_EQ(header.substr(comma + 4), wpc::base64url(key.publicUncompressed()));
    EXPECT_EQ(std::count(token.begin(), token.end(), '.'), 2);
    EXPECT_EQ(token.substr(0, token.rfind('.')),
              "eyJ0eXAiOiJKV1QiLCJhbGciOiJFUzI1NiJ9."
              "eyJhdWQiOiJodHRwczovL3B1c2guZXhhbXBsZS5uZXQiLCJleHAiOjE0NTM1MjM3NjgsInN1YiI6Im1haWx0bzpwdXNoQGV4YW1wbGUuY29tIn0");

    // The raw r‖s signature verifies under the published key.
    const auto raw = b64u(token.substr(token.rfind('.') + 1));
    ASSERT_EQ(raw.size(), 64u);
    ECDSA_SIG* signature = ECDSA_SIG_new();
    ECDSA_SIG_set0(signature, BN_bin2bn(raw.data(), 32, nullptr), BN_bin2bn(raw.data() + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int derLength = i2d_ECDSA_SIG(signature, &der);
    ECDSA_SIG_free(signature);
    const std::string signingInput = token.substr(0, token.rfind('.'));
    EVP_MD_CTX* verify = EVP_MD_CTX_new();
    const auto publicKey = P256Key::publicFromUncompressed(key.publicUncompressed());
    EXPECT_EQ(EVP_DigestVerifyInit(verify, nullptr, EVP_sha256(), nullptr, publicKey.get()), 1);
    EXPECT_EQ(EVP_DigestVerify(verify, der, static_cast<std::size_t>(derLength),
                               reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size()),
              1);
    EVP_MD_CTX_free(verify);
    OPENSSL_free(der);
}

TEST(WebPushCrypto, AudienceIsTheOriginOfTheEndpoint) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"https://push.example.net:8443/a/b", "https://push.example.net:8443"},
        {"https://push.example.net:443/a", "https://push.example.net:443"},  // written default port stays
        {"https://push.example.net/very/long/path", "https://push.example.net"},
        {"push.example.net/a", std::nullopt},  // no scheme
        {"https://", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [endpoint, audience] : cases) EXPECT_EQ(wpc::vapidAudience(endpoint), audience) << endpoint;
    EXPECT_THROW(wpc::vapidAuthorization("keine-adresse", P256Key::generate(), "x"), WebPushFailure);
}

TEST(WebPushCrypto, EndpointsAreDeliverableOverHttpsAndLoopbackHttpInTests) {
    const std::vector<std::tuple<std::string, bool, bool>> cases = {
        {"https://fcm.googleapis.com/fcm/send/x", false, true},
        {"http://push.example.net/x", true, false},
        {"http://127.0.0.1:9999/x", false, false},
        {"http://127.0.0.1:9999/x", true, true},
        {"http://localhost:9999/x", true, true},
        {"ftp://127.0.0.1/x", true, false},
    };
    for (const auto& [endpoint, loopback, expected] : cases) {
        const auto url = WebPushURL::parse(endpoint);
        ASSERT_TRUE(url) << endpoint;
        EXPECT_EQ(url->deliverable(loopback), expected) << endpoint;
    }
}

TEST(WebPushCrypto, Base64urlWithoutPaddingBothWays) {
    EXPECT_EQ(wpc::base64url(std::string_view("abc")), "YWJj");
    EXPECT_EQ(wpc::base64url(wpc::Bytes{0xfb, 0xff}), "-_8");
    EXPECT_EQ(wpc::fromBase64url("-_8"), (wpc::Bytes{0xfb, 0xff}));
    EXPECT_EQ(wpc::fromBase64url("-_8="), (wpc::Bytes{0xfb, 0xff}));
    EXPECT_EQ(wpc::fromBase64url(""), wpc::Bytes{});
    EXPECT_FALSE(wpc::fromBase64url("ab*d"));
    EXPECT_FALSE(wpc::fromBase64url("A"));
}
