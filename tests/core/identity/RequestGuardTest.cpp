#include "core/identity/Ed25519.h"
#include "core/identity/IdentityTestKeys.h"
#include "core/identity/QVDevice.h"
#include "core/identity/QVRequestGuard.h"
#include "platform/AtomicFile.h"
#include "platform/Base64.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Reason = QVRequestGuard::Reason;

// A signer with its key and a guard on a fake clock; `send` signs at the client's time and checks.
class GuardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qv-guard-" + std::to_string(::getpid()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    struct Signed {
        QVSignedRequest::Headers headers;
        std::string method = "POST";
        std::string path = "/api/v2/action?name=licht";
        std::string body = "{\"an\":true}";
    };

    Signed sign(Clock::Duration clientOffset = {}, const TrustBytes& key = testkeys::rfcPrivateKey(),
                std::optional<std::string> nonce = std::nullopt) {
        Signed request;
        request.headers = *QVSignedRequest::headers(request.method, request.path, textBytes(request.body), "token", key,
                                                    fake.now() + clientOffset, nonce);
        request.headers["authorization"] = "Bearer token";
        return request;
    }

    std::optional<Reason> check(QVRequestGuard& guard, const Signed& request, std::string limitKey = "127.0.0.1|token",
                                std::optional<std::string> bound = std::nullopt, bool challenge = false) {
        return guard.check({request.method, request.path, request.headers, textBytes(request.body), std::move(limitKey),
                            std::move(bound), challenge});
    }

    FakeClock fake;
    fs::path folder;
};

TEST_F(GuardFixture, SignedRequestIsAcceptedOnceAndItsReplayRefused) {
    QVRequestGuard guard(1000, std::nullopt, &fake);
    const auto request = sign();
    EXPECT_EQ(check(guard, request, "k", std::string(testkeys::rfcDeviceID)), std::nullopt);
    fake.advance(599s);
    EXPECT_EQ(check(guard, request, "k", std::string(testkeys::rfcDeviceID), true), Reason::replay);
    EXPECT_EQ(QVRequestGuard::code(Reason::replay), "replay");
}

TEST_F(GuardFixture, AnyChangeAfterSigningBreaksTheSignature) {
    QVRequestGuard guard(1000, std::nullopt, &fake);
    const std::pair<const char*, void (*)(Signed&)> changes[] = {
        {"body byte", [](Signed& r) { r.body[2] = 'A'; }},
        {"path", [](Signed& r) { r.path = "/api/v2/actions?name=licht"; }},
        {"query", [](Signed& r) { r.path = "/api/v2/action?name=licHt"; }},
        {"method", [](Signed& r) { r.method = "PUT"; }},
        {"bearer", [](Signed& r) { r.headers["authorization"] = "Bearer other"; }},
        {"bearer removed", [](Signed& r) { r.headers.erase("authorization"); }},
        {"time", [](Signed& r) { r.headers["x-qv-time"] = std::to_string(std::stoll(r.headers["x-qv-time"]) + 1); }},
    };
    for (const auto& [name, change] : changes) {
        auto request = sign();
        change(request);
        EXPECT_EQ(check(guard, request, name), Reason::signature) << name;
    }
    EXPECT_EQ(QVRequestGuard::code(Reason::signature), "signature");
}

TEST_F(GuardFixture, ClockWindowBoundariesAndTheChallengeWaiver) {
    QVRequestGuard guard(1000, std::nullopt, &fake);
    const std::pair<Clock::Duration, std::optional<Reason>> cases[] = {
        {119s, std::nullopt}, {120s, std::nullopt}, {121s, Reason::time},
        {-119s, std::nullopt}, {-120s, std::nullopt}, {-121s, Reason::time},
    };
    for (const auto& [offset, expected] : cases)
        EXPECT_EQ(check(guard, sign(offset), "key" + std::to_string(offset.count())), expected)
            << std::chrono::duration_cast<std::chrono::seconds>(offset).count();
    EXPECT_EQ(check(guard, sign(-86400s), "c", std::nullopt, true), std::nullopt);
    EXPECT_EQ(QVRequestGuard::code(Reason::time), "time");
}

TEST_F(GuardFixture, MalformedSignedHeadersAreRefused) {
    QVRequestGuard guard(1000, std::nullopt, &fake);
    const std::pair<const char*, std::string> nonces[] = {
        {"31 digits", std::string(31, 'a')}, {"33 digits", std::string(33, 'a')}, {"g", std::string(31, 'a') + "g"}};
    for (const auto& [name, nonce] : nonces) EXPECT_EQ(check(guard, sign({}, testkeys::rfcPrivateKey(), nonce), name), Reason::headers) << name;
    EXPECT_EQ(check(guard, sign({}, testkeys::rfcPrivateKey(), std::string(32, 'A')), "upper"), std::nullopt);

    const char* times[] = {"+1700000000", "-1700000000", "17000a0000", "99999999999999999999", ""};
    for (const char* time : times) {
        auto request = sign();
        request.headers["x-qv-time"] = time;
        EXPECT_EQ(check(guard, request, time), Reason::headers) << time;
    }
    for (const char* name : {"x-qv-time", "x-qv-nonce", "x-qv-sig"}) {
        auto request = sign();
        request.headers.erase(name);
        EXPECT_EQ(check(guard, request, name), Reason::headers) << name;
    }
    auto request = sign();
    request.headers["x-qv-sig"] = "ab cd";
    EXPECT_EQ(check(guard, request, "sig"), Reason::headers);
}

TEST_F(GuardFixture, DeviceIdentityMustMatchTheKeyAndThePairing) {
    QVRequestGuard guard(1000, std::nullopt, &fake);
    auto badSignature = sign();
    badSignature.headers["x-qv-sig"] = std::string(86, 'A');
    // The wrong device is named before the signature is looked at.
    EXPECT_EQ(check(guard, badSignature, "a", std::string(32, '0')), Reason::device);
    EXPECT_EQ(check(guard, badSignature, "b"), Reason::signature);

    auto otherKey = sign();
    otherKey.headers["x-qv-key"] = base64Encode(*Ed25519::publicKey(Ed25519::newPrivateKey()));
    EXPECT_EQ(check(guard, otherKey, "c"), Reason::device);
    auto missing = sign();
    missing.headers.erase("x-qv-device");
    EXPECT_EQ(check(guard, missing, "d"), Reason::device);
    auto urlKey = sign();
    urlKey.headers["x-qv-key"] = base64URLText(*bytesFromHex(testkeys::rfcPublicKeyHex));
    EXPECT_EQ(check(guard, urlKey, "e"), std::nullopt);
    EXPECT_EQ(QVRequestGuard::code(Reason::device), "pairing");
}

TEST_F(GuardFixture, FiveRefusalsBlockEvenAValidRequestForAMinute) {
    QVRequestGuard guard(1000, std::nullopt, &fake);
    auto bad = sign();
    bad.body = "verändert";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(check(guard, bad), Reason::signature);
        fake.advance(1s);
    }
    EXPECT_EQ(check(guard, sign()), Reason::blocked);
    EXPECT_EQ(check(guard, sign(), "another caller"), std::nullopt);
    fake.advance(54s);  // 59 s after the first refusal
    EXPECT_EQ(check(guard, sign()), Reason::blocked);
    fake.advance(1s);
    EXPECT_EQ(check(guard, sign()), std::nullopt);
}

TEST_F(GuardFixture, NonceTableAndPerDeviceShare) {
    QVRequestGuard guard(50, std::nullopt, &fake);
    EXPECT_EQ(guard.perDeviceShare(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(check(guard, sign(), "k" + std::to_string(i)), std::nullopt);
    EXPECT_EQ(check(guard, sign(), "k5"), Reason::full);
    EXPECT_EQ(QVRequestGuard::code(Reason::full), "busy");
    EXPECT_EQ(check(guard, sign({}, Ed25519::newPrivateKey()), "other device"), std::nullopt);
    EXPECT_EQ(QVRequestGuard(5, std::nullopt, &fake).perDeviceShare(), 1u);

    QVRequestGuard tiny(2, std::nullopt, &fake);
    EXPECT_EQ(check(tiny, sign({}, Ed25519::newPrivateKey())), std::nullopt);
    EXPECT_EQ(check(tiny, sign({}, Ed25519::newPrivateKey())), std::nullopt);
    EXPECT_EQ(check(tiny, sign({}, Ed25519::newPrivateKey()), "x"), Reason::full);
}

TEST_F(GuardFixture, NoncesSurviveARestartAndClockJumpsEitherWay) {
    const auto store = folder / "sub" / "nonces";
    const auto first = sign({}, testkeys::rfcPrivateKey(), std::string(32, '1'));
    const auto second = sign({}, testkeys::rfcPrivateKey(), std::string(32, '2'));
    {
        QVRequestGuard guard(1000, store, &fake);
        EXPECT_EQ(check(guard, first), std::nullopt);
        EXPECT_EQ(check(guard, second), std::nullopt);
        fake.setNow(fake.now() + 1h);  // the wall clock jumps forward without notice
        EXPECT_EQ(check(guard, first, "k", std::nullopt, true), Reason::replay);
        fake.setNow(fake.now() - 2h);  // and back
        guard.clockChanged(-3600);
        EXPECT_EQ(check(guard, second, "k", std::nullopt, true), Reason::replay);
    }
    EXPECT_EQ(fs::status(store).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    QVRequestGuard restarted(1000, store, &fake);
    EXPECT_EQ(restarted.rememberedNonces(), 2u);
    EXPECT_EQ(check(restarted, first, "k", std::nullopt, true), Reason::replay);
    fake.advance(600s);
    EXPECT_EQ(check(restarted, first, "k", std::nullopt, true), std::nullopt);
}

TEST_F(GuardFixture, ExpiredAndEmptyStoreLinesAreNoDamage) {
    const auto store = folder / "nonces";
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(fake.now().time_since_epoch()).count();
    const std::string device = testkeys::rfcDeviceID;
    const std::string good = std::string(32, 'a') + " " + std::to_string(now + 300) + " " + device + "\n";
    fs::create_directories(folder);
    std::ofstream(store) << good << std::string(32, 'd') << " " << now - 1 << " " << device << "\n"    // expired
                         << "\n" << std::string(32, 'f') << "   " << std::to_string(now + 10) << ".5  " << device << "\n";  // spaces, fraction
    QVRequestGuard guard(1000, store, &fake);
    EXPECT_EQ(guard.rememberedNonces(), 2u);
    EXPECT_FALSE(fs::exists(folder / "nonces.defekt"));
    const auto content = readFile(store).value_or("");
    EXPECT_NE(content.find(good), std::string::npos) << content;
    EXPECT_NE(content.find(std::string(32, 'f') + " " + std::to_string(now + 10) + " " + device + "\n"), std::string::npos) << content;
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2);
    EXPECT_EQ(check(guard, sign()), std::nullopt) << "an intact store opens no waiting time";
}

TEST_F(GuardFixture, DamagedStoreIsKeptAsideAndItsReadableLinesTakenOver) {
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(fake.now().time_since_epoch()).count();
    const std::string device = testkeys::rfcDeviceID;
    const std::string good = std::string(32, 'a') + " " + std::to_string(now + 300) + " " + device + "\n";
    const std::pair<const char*, std::string> damaged[] = {
        {"two fields", good + std::string(32, 'b') + " " + std::to_string(now + 300) + "\n"},
        {"four fields", good + std::string(32, 'c') + " " + std::to_string(now + 300) + " " + device + " x\n"},
        {"no number", good + std::string(32, 'e') + " abc " + device + "\n"},
        {"beyond the format", good + std::string(32, 'e') + " 1e300 " + device + "\n"},
        {"torn last line", good + std::string(17, '9')},
        {"garbage only", std::string("\x7f\x45\x4c\x46\0\0 kaputt", 13)},
    };
    for (const auto& [name, content] : damaged) {
        SCOPED_TRACE(name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const auto store = folder / "nonces";
        std::ofstream(store, std::ios::binary) << content;
        QVRequestGuard guard(1000, store, &fake);
        EXPECT_EQ(readFile(folder / "nonces.defekt"), content) << "the damaged original is kept";
        EXPECT_EQ(fs::status(folder / "nonces.defekt").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        const bool hadGood = content.rfind(good, 0) == 0;
        EXPECT_EQ(guard.rememberedNonces(), hadGood ? 1u : 0u);
        EXPECT_EQ(readFile(store), hadGood ? good : std::string()) << "the readable lines in a fresh store";
    }
}

TEST_F(GuardFixture, AfterADamagedStoreRequestsSignedBeforeItWasFoundCountAsSeen) {
    fs::create_directories(folder);
    const auto store = folder / "nonces";
    std::ofstream(store) << "kaputt\n";
    QVRequestGuard guard(1000, store, &fake);
    // Within the clock window, every request signed up to 120 s after the start could be a lost one;
    // such refusals do not block the caller.
    for (const auto offset : {-120s, -1s, 0s, 60s, 120s})
        EXPECT_EQ(check(guard, sign(offset)), Reason::replay) << offset.count();
    EXPECT_EQ(check(guard, sign(-86400s), "k", std::nullopt, true), std::nullopt) << "a challenge of this run is new";
    fake.advance(1s);
    EXPECT_EQ(check(guard, sign(120s)), std::nullopt) << "signed after the boundary, from the same caller";
    fake.advance(121s);
    EXPECT_EQ(check(guard, sign(-1s)), std::nullopt) << "true clocks are through after about two minutes";
    EXPECT_EQ(check(guard, sign(-121s)), Reason::time);

    // A clock set back does not keep the refusal beyond the time a store would have remembered.
    std::ofstream(store) << "kaputt\n";
    QVRequestGuard again(1000, store, &fake);
    const auto start = fake.now();
    fake.setNow(start - 1h);
    again.clockChanged(-3600);
    EXPECT_EQ(check(again, sign(), "a"), Reason::replay);
    fake.advance(599s);
    EXPECT_EQ(check(again, sign(), "a"), Reason::replay);
    fake.advance(1s);
    EXPECT_EQ(check(again, sign(), "a"), std::nullopt);
    EXPECT_TRUE(fs::exists(folder / "nonces.defekt-2")) << "an earlier broken copy is never replaced";
}

TEST(RequestGuardReasonTest, RawValuesReadBack) {
    for (auto reason : {Reason::blocked, Reason::headers, Reason::device, Reason::signature, Reason::time, Reason::replay, Reason::full})
        EXPECT_EQ(QVRequestGuard::reasonFromRawValue(QVRequestGuard::rawValue(reason)), reason);
    EXPECT_EQ(QVRequestGuard::reasonFromRawValue("pairing"), std::nullopt);
}

}  // namespace
}  // namespace qv
