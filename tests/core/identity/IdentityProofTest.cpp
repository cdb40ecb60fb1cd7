#include "core/identity/Ed25519.h"
#include "core/identity/IdentityTestKeys.h"
#include "core/identity/QVIdentity.h"
#include "platform/Base64.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

using namespace std::chrono_literals;

TEST(IdentityProofTest, ProofOfTheRfcKeyNamesItsDeviceAndVerifies) {
    const auto challenge = QVIdentity::newChallenge();
    ASSERT_TRUE(QVIdentity::validChallenge(challenge));
    const auto proof = QVIdentity::answer(challenge, testkeys::rfcPrivateKey(), "server");
    ASSERT_TRUE(proof);
    EXPECT_EQ(proof->device, testkeys::rfcDeviceID);
    EXPECT_EQ(proof->deviceKey, base64Encode(*bytesFromHex(testkeys::rfcPublicKeyHex)));
    EXPECT_EQ(proof->deviceKey.size(), 44u);
    EXPECT_EQ(proof->sig.size(), 86u);
    EXPECT_EQ(QVIdentity::shortForm(proof->device), "21fe 31df");
    EXPECT_TRUE(QVIdentity::verify(*proof, challenge, std::nullopt));
    EXPECT_TRUE(QVIdentity::verify(*proof, challenge, proof->deviceKey));
}

TEST(IdentityProofTest, ProofsThatMustNotVerify) {
    const auto challenge = QVIdentity::newChallenge();
    const auto proof = *QVIdentity::answer(challenge, testkeys::rfcPrivateKey(), std::nullopt);
    EXPECT_FALSE(QVIdentity::verify(proof, QVIdentity::newChallenge(), std::nullopt)) << "another challenge";
    EXPECT_FALSE(QVIdentity::verify(proof, challenge, base64Encode(*Ed25519::publicKey(Ed25519::newPrivateKey()))))
        << "another pinned key";
    auto urlKey = proof;
    urlKey.deviceKey = base64URLText(*bytesFromHex(testkeys::rfcPublicKeyHex));
    EXPECT_FALSE(QVIdentity::verify(urlKey, challenge, std::nullopt));
    auto otherDevice = proof;
    otherDevice.device = std::string(32, 'a');
    EXPECT_FALSE(QVIdentity::verify(otherDevice, challenge, std::nullopt));
    for (const std::string& bad : {challenge.substr(1), challenge + "0", std::string(64, 'A')}) {
        EXPECT_FALSE(QVIdentity::validChallenge(bad));
        EXPECT_FALSE(QVIdentity::answer(bad, testkeys::rfcPrivateKey(), std::nullopt));
    }
}

TEST(IdentityProofTest, JSONKeepsAnEmptyProductAsEmpty) {
    const QVIdentity::Proof proof{"d", "k", "s", std::nullopt};
    EXPECT_EQ(proof.json()["product"], "");
    const auto back = QVIdentity::Proof::fromJSON(proof.json());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->product, "");
    EXPECT_FALSE(QVIdentity::Proof::fromJSON(nlohmann::json{{"device", "d"}, {"deviceKey", 1}, {"sig", "s"}}));
    EXPECT_FALSE(QVIdentity::Proof::fromJSON(nlohmann::json::array()));
    EXPECT_EQ(QVIdentity::Proof::fromJSON(nlohmann::json{{"device", "d"}, {"deviceKey", "k"}, {"sig", "s"}})->product, std::nullopt);
    EXPECT_EQ(QVIdentity::shortForm("abcde"), "abcde");
}

TEST(IdentityProofTest, LimiterAllowsThirtyAMinutePerAddress) {
    QVIdentity::Limiter limiter(30, 60s);
    const auto start = Clock::MonotonicTime(1000h);
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(limiter.allow("10.0.0.1", start + std::chrono::seconds(i)));
    EXPECT_FALSE(limiter.allow("10.0.0.1", start + 59s));
    EXPECT_TRUE(limiter.allow("10.0.0.2", start + 59s));
    EXPECT_TRUE(limiter.allow("10.0.0.1", start + 60s));
    EXPECT_FALSE(limiter.allow("10.0.0.1", start + 60s));
}

}  // namespace
}  // namespace qv
