#include "core/identity/Ed25519.h"
#include "core/identity/IdentityTestKeys.h"
#include "core/identity/QVDevice.h"
#include "core/identity/QVSignedRequest.h"
#include "platform/Base64.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(SignedRequestTest, CanonicalTextHasSixLinesAndUpperCasesTheMethod) {
    const auto body = textBytes("{\"a\":1}");
    const std::string expected = std::string("PUT\n/api/v2/action?x=1&y=%20\n1700000000\n") + std::string(32, 'a') +
                                 "\n" + sha256HexOf(body) + "\n" + sha256HexOf(textBytes("tok"));
    for (const char* method : {"put", "Put", "PUT"})
        EXPECT_EQ(QVSignedRequest::canonical(method, "/api/v2/action?x=1&y=%20", "1700000000", std::string(32, 'a'), body,
                                             "tok"),
                  expected);
    const auto empty = QVSignedRequest::canonical("GET", "/", "1", "n", {}, std::string());
    EXPECT_EQ(empty, "GET\n/\n1\nn\ne3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n");
    EXPECT_EQ(QVSignedRequest::canonical("GET", "/", "1", "n", {}, std::nullopt), empty);
}

TEST(SignedRequestTest, HeadersCarryTimeNonceSignatureAndTheSignersIdentity) {
    const auto key = testkeys::rfcPrivateKey();
    const auto at = Clock::WallTime(std::chrono::milliseconds(1900));
    const std::string nonce(32, 'b');
    const auto headers = QVSignedRequest::headers("post", "/api/v2/time", textBytes("x"), "tok", key, at, nonce);
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->at("x-qv-time"), "1");  // never rounded up
    EXPECT_EQ(headers->at("x-qv-nonce"), nonce);
    EXPECT_EQ(headers->at("x-qv-device"), testkeys::rfcDeviceID);
    EXPECT_EQ(headers->at("x-qv-key"), base64Encode(*bytesFromHex(testkeys::rfcPublicKeyHex)));
    const auto sig = bytesFromBase64URL(headers->at("x-qv-sig"));
    ASSERT_TRUE(sig);
    EXPECT_TRUE(Ed25519::verify(*bytesFromHex(testkeys::rfcPublicKeyHex),
                                textBytes(QVSignedRequest::canonical("POST", "/api/v2/time", "1", nonce, textBytes("x"), "tok")),
                                *sig));
    EXPECT_EQ(QVSignedRequest::headers("POST", "/", {}, {}, key, at, nonce), QVSignedRequest::headers("POST", "/", {}, {}, key, at, nonce));
    const auto fresh1 = QVSignedRequest::headers("POST", "/", {}, {}, key, at);
    const auto fresh2 = QVSignedRequest::headers("POST", "/", {}, {}, key, at);
    EXPECT_NE(fresh1->at("x-qv-nonce"), fresh2->at("x-qv-nonce"));
    EXPECT_EQ(fresh1->at("x-qv-nonce").size(), 32u);
    EXPECT_FALSE(QVSignedRequest::headers("POST", "/", {}, {}, TrustBytes(31, 1), at));
}

TEST(SignedRequestTest, BearerTokenOnlyAfterTheExactPrefix) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Bearer   abc \t", "abc"}, {"Bearer abc", "abc"}, {"bearer abc", std::nullopt},
        {"Basic abc", std::nullopt}, {"Bearer    ", std::nullopt}, {"Bearerabc", std::nullopt},
    };
    for (const auto& [value, token] : cases)
        EXPECT_EQ(QVSignedRequest::bearer({{"authorization", value}}), token) << value;
    EXPECT_EQ(QVSignedRequest::bearer({}), std::nullopt);
}

TEST(SignedRequestTest, DeniedTextForCodeWordsOnly) {
    EXPECT_EQ(QVSignedRequest::deniedText("replay"), "Der Server hatte diese Anfrage schon einmal – bitte noch einmal versuchen.");
    EXPECT_EQ(QVSignedRequest::deniedText("pairing"),
              "Der Server hat das abgelehnt: Die Kopplung gehört zu einem anderen Gerät – neu koppeln.");
    for (const char* word : {"blocked", "signature", "time", "busy"}) EXPECT_TRUE(QVSignedRequest::deniedText(word)) << word;
    for (const char* word : {"full", "device", "headers", ""}) EXPECT_FALSE(QVSignedRequest::deniedText(word)) << word;
}

}  // namespace
}  // namespace qv
