// Pairing through a link against a loopback device: the code leaves only after the device has
// proved to be the one the link names; a server pairing keeps its address and restores the
// override on every outcome; a bridge pairing is judged by what the bridge administration lists.
#include "Quorvantis/bridges/BridgeAdmin.h"
#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/PairLinkData.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/TokenStore.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVPairLink.h"
#include "platform/Keychain.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "app/remote/LoopbackPeer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

using nlohmann::json;
using qvtest::PeerAnswer;
using qvtest::PeerRequest;

enum class IdentityAnswer { proof, otherDevice, otherChallenge, missing };

class PairLinkPairing : public ::testing::Test {
protected:
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    TrustBytes key = Ed25519::newPrivateKey();
    std::atomic<IdentityAnswer> identity{IdentityAnswer::proof};
    qvtest::LoopbackPeer peer{[this](const PeerRequest& r) { return answer(r); }};

    PairLinkPairing() { forget(); }
    ~PairLinkPairing() override {
        forget();
        BridgeAdmin::shared() = BridgeAdmin{};
    }
    void forget() {
        Keychain::removeAll(TokenStore::service());
        UserDefaults::standard().remove(PairingStore::indexKey);
        UserDefaults::standard().remove("server.address");
        ClientMode::setOverrideURL(std::nullopt);
    }

    std::string device() const { return QVIdentity::answer(QVIdentity::newChallenge(), key, std::nullopt)->device; }

    PeerAnswer answer(const PeerRequest& r) {
        if (r.path() == QVIdentity::path) {
            const auto challenge = r.target.substr(r.target.find("challenge=") + 10);
            switch (identity.load()) {
                case IdentityAnswer::proof: return {200, QVIdentity::answer(challenge, key, std::nullopt)->json().dump()};
                case IdentityAnswer::otherDevice:
                    return {200, QVIdentity::answer(challenge, Ed25519::newPrivateKey(), std::nullopt)->json().dump()};
                case IdentityAnswer::otherChallenge:
                    return {200, QVIdentity::answer(QVIdentity::newChallenge(), key, std::nullopt)->json().dump()};
                case IdentityAnswer::missing: return {404, R"({"error":"nicht gefunden"})"};
            }
        }
        if (r.path() == "/api/v2/pair") {
            const auto body = json::parse(r.body);
            if (body["code"] != "123456") return {403, R"({"error":"Code falsch"})"};
            return {200, json{{"token", std::string(64, 't')},
                              {"identity", QVIdentity::answer(body["identityChallenge"].get<std::string>(), key,
                                                              std::nullopt)->json()}}.dump()};
        }
        if (r.path() == "/api/v2/hello" && r.header("authorization") == "Bearer " + std::string(64, 't'))
            return {200, R"({"name":"Bühne","mirrors":""})"};
        return {404, R"({"error":"unbekannt"})"};
    }

    PairLinkData::Link link(PairingStore::Kind kind, const std::string& code = "123456") {
        return {"127.0.0.1", peer.port(), device(), code, kind};
    }

    std::pair<std::string, bool> pair(const PairLinkData::Link& l) {
        std::optional<std::pair<std::string, bool>> outcome;
        PairLinkData::pair(l, "Pult", [&](std::string text, bool failed) { outcome.emplace(std::move(text), failed); });
        loop.runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20));
        return outcome.value_or(std::pair<std::string, bool>{"kein Ende", true});
    }

    std::optional<QVIdentity::Proof> probe(const std::string& host, int port) {
        bool ended = false;
        std::optional<QVIdentity::Proof> proof;
        PairLinkData::probe(host, port, 3, [&](std::optional<QVIdentity::Proof> p) {
            proof = std::move(p);
            ended = true;
        });
        loop.runUntil([&] { return ended; }, std::chrono::seconds(20));
        EXPECT_TRUE(ended);
        return proof;
    }
};

TEST_F(PairLinkPairing, ProbeTakesOnlyAProofOfItsOwnChallenge) {
    ASSERT_TRUE(probe("127.0.0.1", peer.port()));
    EXPECT_EQ(probe("127.0.0.1", peer.port())->device, device());
    for (const auto answer : {IdentityAnswer::otherChallenge, IdentityAnswer::missing}) {
        identity = answer;
        EXPECT_FALSE(probe("127.0.0.1", peer.port()));
    }
    EXPECT_FALSE(probe("127.0.0.1", 1)) << "nobody listens there";

    const std::string c(64, 'c');
    EXPECT_EQ(PairLinkData::probeURL("fe80::1", 8470, c), "http://[fe80::1]:8470/api/v2/identity?challenge=" + c);
    EXPECT_EQ(PairLinkData::probeURL("[fe80::1]", 8470, c), "http://[fe80::1]:8470/api/v2/identity?challenge=" + c);
    EXPECT_EQ(PairLinkData::probeURL("pi.local", 8480, c), "http://pi.local:8480/api/v2/identity?challenge=" + c);
}

TEST_F(PairLinkPairing, ServerPairingKeepsTheAddressAndRestoresTheOverride) {
    ClientMode::setOverrideURL("http://192.0.2.7:8470");
    const auto l = link(PairingStore::Kind::server);
    EXPECT_EQ(pair(l), std::make_pair("Gekoppelt mit Bühne (Kennung " + QVPairLink::kennung(l.id) + ")", false));
    EXPECT_EQ(UserDefaults::standard().string("server.address"), "127.0.0.1:" + std::to_string(peer.port()));
    EXPECT_EQ(ClientMode::overrideURL(), "http://192.0.2.7:8470");
    EXPECT_TRUE(PairingStore::read(PairingStore::Kind::server, l.id));
}

TEST_F(PairLinkPairing, CodeStaysHereUntilTheDeviceHasProvedItsKennung) {
    const auto l = link(PairingStore::Kind::server);
    identity = IdentityAnswer::otherDevice;
    const auto [text, failed] = pair(l);
    EXPECT_TRUE(failed);
    EXPECT_EQ(text.rfind("Gerät meldet eine andere Kennung (", 0), 0u) << text;
    EXPECT_NE(text.find(" statt " + QVPairLink::kennung(l.id) + ") – nicht koppeln, Code nicht gesendet"), std::string::npos) << text;

    identity = IdentityAnswer::missing;
    EXPECT_EQ(pair(l), std::make_pair(std::string("Server unter 127.0.0.1 antwortet nicht oder nennt keine Kennung "
                                                  "(ältere Version?) – Code nicht gesendet"),
                                      true));
    EXPECT_TRUE(peer.requestsTo("/api/v2/pair").empty()) << "the code never left";
    EXPECT_EQ(UserDefaults::standard().string("server.address"), "");
}

TEST_F(PairLinkPairing, RefusedCodeLeavesNothingBehind) {
    const auto l = link(PairingStore::Kind::server, "654321");
    EXPECT_EQ(pair(l), std::make_pair(std::string("Code falsch"), true));
    EXPECT_FALSE(ClientMode::overrideURL());
    EXPECT_FALSE(PairingStore::read(PairingStore::Kind::server, l.id));
    EXPECT_EQ(UserDefaults::standard().string("server.address"), "");
}

TEST_F(PairLinkPairing, BridgeOutcomeIsReadFromTheBridgeAdministration) {
    const auto l = link(PairingStore::Kind::bridge);
    const std::string address = "127.0.0.1:" + std::to_string(peer.port());
    EXPECT_EQ(pair(l), std::make_pair(std::string("Kopplung mit der Bridge fehlgeschlagen"), true));

    auto& admin = BridgeAdmin::shared();
    std::vector<std::string> asked;
    std::string listedDevice = l.id;
    admin.pairWith = [&](const std::string& host, const std::string& code, std::function<void()> done) {
        asked.push_back(host + " " + code);
        BridgeAdmin::shared().bridges = {{"127.0.0.1:" + std::to_string(peer.port()), listedDevice}};
        done();
    };
    EXPECT_EQ(pair(l), std::make_pair("Bridge gekoppelt (Kennung " + QVPairLink::kennung(l.id) + ")", false));
    EXPECT_EQ(asked, std::vector<std::string>{address + " 123456"}) << "a port other than 8480 goes with the host";

    listedDevice = std::string(32, 'e');
    EXPECT_EQ(pair(l), std::make_pair(std::string("Kopplung mit einer anderen Bridge – verworfen"), true));
    EXPECT_TRUE(admin.bridges.empty()) << "the other bridge is unpaired again";

    admin.pairWith = [](const std::string&, const std::string&, std::function<void()> done) {
        BridgeAdmin::shared().message = "Bridge lehnt den Code ab";
        done();
    };
    EXPECT_EQ(pair(l), std::make_pair(std::string("Bridge lehnt den Code ab"), true));
}

}  // namespace
}  // namespace qv
