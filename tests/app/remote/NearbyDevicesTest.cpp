#include "Quorvantis/pairing/NearbyDevices.h"

#include <gtest/gtest.h>

#include "Quorvantis/pairing/TailscalePeers.h"
#include "platform/RunLoopMainQueue.h"

namespace qv {
namespace {

using Kind = PairingStore::Kind;
using Index = std::map<std::string, PairingStore::Info>;

QVIdentity::Proof proofOf(const std::string& device, std::optional<std::string> product = std::nullopt) {
    return {device, "a2V5", "c2ln", std::move(product)};
}

NearbyDevice::PairingIndex storedServers(Index servers) {
    return [servers](Kind kind) { return kind == Kind::server ? servers : Index{}; };
}

TEST(NearbyDeviceMake, TurnsAProbedCandidateIntoARecord) {
    const std::string dev = "0123456789abcdef0123456789abcdef";
    const auto index = storedServers({{dev, {"Bühnenserver", "10.0.0.2:8470"}}});
    struct Case {
        const char* what;
        NearbyDevice::Candidate candidate;
        std::optional<QVIdentity::Proof> proof;
        std::optional<NearbyDevice> expected;
    };
    const std::map<std::string, std::string> txt{{"build", "412"}, {"api", "2"}, {"id", "ab12"}};
    const Case cases[] = {
        {"cable with proof and a stored pairing: its name, paired",
         {"169.254.255.2", 8470, "Kabel direkt", std::nullopt, std::nullopt, {}},
         proofOf(dev),
         NearbyDevice{dev, "Bühnenserver", Kind::server, "169.254.255.2", 8470, std::nullopt, std::nullopt, {"Kabel direkt"}, true, true}},
        {"cable with proof, nothing stored under that id: the host as name",
         {"169.254.255.2", 8470, "Kabel direkt", std::nullopt, std::nullopt, {}},
         proofOf("ffff0000ffff0000ffff0000ffff0000"),
         NearbyDevice{"ffff0000ffff0000ffff0000ffff0000", "169.254.255.2", Kind::server, "169.254.255.2", 8470, std::nullopt,
                      std::nullopt, {"Kabel direkt"}, true, false}},
        {"cable without proof is not listed",
         {"169.254.255.1", 8470, "Kabel direkt", std::nullopt, std::nullopt, {}}, std::nullopt, std::nullopt},
        {"tailscale without proof is not listed",
         {"pult.ts.net", 8470, "Tailscale", "pult", std::nullopt, {}}, std::nullopt, std::nullopt},
        {"bonjour without proof: ? and the TXT id, unverified, TXT build and api",
         {"pult.local", 8470, "Bonjour", "Pult", Kind::server, txt},
         std::nullopt,
         NearbyDevice{"?ab12", "Pult", Kind::server, "pult.local", 8470, "412", 2, {"Bonjour"}, false, false}},
        {"bonjour without proof and without TXT id: host and port",
         {"pult.local", 8471, "Bonjour", "", Kind::bridge, {{"api", "zwei"}}},
         std::nullopt,
         NearbyDevice{"pult.local:8471", "pult.local", Kind::bridge, "pult.local", 8471, std::nullopt, std::nullopt, {"Bonjour"}, false, false}},
        {"no kind, no product, port 8480: a bridge",
         {"169.254.255.1", 8480, "Kabel direkt", std::nullopt, std::nullopt, {}},
         proofOf(dev),
         NearbyDevice{dev, "169.254.255.1", Kind::bridge, "169.254.255.1", 8480, std::nullopt, std::nullopt, {"Kabel direkt"}, true, false}},
        {"no kind, product naming a BRIDGE on 8470: a bridge",
         {"169.254.255.1", 8470, "Kabel direkt", std::nullopt, std::nullopt, {}},
         proofOf(dev, "Quorvantis BRIDGE"),
         NearbyDevice{dev, "169.254.255.1", Kind::bridge, "169.254.255.1", 8470, std::nullopt, std::nullopt, {"Kabel direkt"}, true, false}},
        {"a given kind wins over the port",
         {"10.0.0.9", 8480, "Bonjour", "Pi", Kind::server, {}},
         proofOf(dev),
         NearbyDevice{dev, "Pi", Kind::server, "10.0.0.9", 8480, std::nullopt, std::nullopt, {"Bonjour"}, true, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(NearbyDevice::make(c.candidate, c.proof, index), c.expected) << c.what;
}

TEST(NearbyDeviceNames, InstancePrefixKindAndHostDots) {
    const std::pair<std::string, std::string> names[] = {
        {"Quorvantis Bridge Saal", "Saal"}, {"Quorvantis Pult", "Pult"}, {"Quorvantis ", ""}, {"Anderes", "Anderes"}};
    for (const auto& [instance, name] : names) EXPECT_EQ(NearbyDevice::instanceName(instance), name) << instance;
    EXPECT_EQ(NearbyDevice::serviceKind("_quorvantis-bridge._tcp.", {}), Kind::bridge);
    EXPECT_EQ(NearbyDevice::serviceKind("_quorvantis._tcp.", {{"kind", "bridge"}}), Kind::bridge);
    EXPECT_EQ(NearbyDevice::serviceKind("_quorvantis._tcp.", {{"kind", "server"}}), Kind::server);
    EXPECT_EQ(NearbyDevice::trimDots("..pult.local."), "pult.local");
    EXPECT_EQ(NearbyDevice::trimDots("..."), "");
}

NearbyDevice entry(std::string id, std::string name, Kind kind, std::string via) {
    return {std::move(id), std::move(name), kind, "h", 1, std::nullopt, std::nullopt, {std::move(via)}, true, false};
}

TEST(NearbyDeviceMerge, OneEntryPerIdInDisplayOrder) {
    std::vector<NearbyDevice> items;
    NearbyDevice::merge(items, entry("b", "beta", Kind::server, "Kabel direkt"));
    NearbyDevice::merge(items, entry("x", "aaa", Kind::bridge, "Kabel direkt"));
    NearbyDevice::merge(items, entry("a", "Alpha", Kind::server, "Tailscale"));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "Alpha");
    EXPECT_EQ(items[1].name, "beta");
    EXPECT_EQ(items[2].name, "aaa");

    // The same id found again: a new way is appended once; Bonjour brings name, host and port;
    // build and api fill gaps only; paired can only be set.
    auto bonjour = entry("b", "Bühne", Kind::bridge, "Bonjour");
    bonjour.host = "buehne.local";
    bonjour.port = 8470;
    bonjour.build = "7";
    bonjour.api = 2;
    bonjour.paired = true;
    bonjour.verified = false;
    NearbyDevice::merge(items, bonjour);
    auto again = entry("b", "anders", Kind::server, "Kabel direkt");
    again.build = "9";
    NearbyDevice::merge(items, again);
    ASSERT_EQ(items.size(), 3u);
    const auto& b = items[1];
    EXPECT_EQ(b.id, "b");
    EXPECT_EQ(b.name, "Bühne");
    EXPECT_EQ(b.host, "buehne.local");
    EXPECT_EQ(b.port, 8470);
    EXPECT_EQ(b.via, (std::vector<std::string>{"Kabel direkt", "Bonjour"}));
    EXPECT_EQ(b.build, std::optional<std::string>("7"));
    EXPECT_EQ(b.api, std::optional<int>(2));
    EXPECT_TRUE(b.paired);
    EXPECT_EQ(b.kind, Kind::server);  // kind and verified stay
    EXPECT_TRUE(b.verified);
}

TEST(TailscalePeersParse, OnlineWithNameOrIPv4) {
    const std::string output = R"({"Self":{},"Peer":{
        "k1":{"Online":true,"DNSName":"pult.tail1.ts.net.","HostName":"pult","TailscaleIPs":["100.64.0.1"]},
        "k2":{"Online":false,"DNSName":"aus.ts.net.","HostName":"aus"},
        "k3":{"Online":true,"DNSName":"","TailscaleIPs":["fd7a::1","100.64.0.3"]},
        "k4":{"Online":true,"TailscaleIPs":["fd7a::4"]},
        "k5":{"Online":"true","DNSName":"text.ts.net."}}})";
    auto peers = TailscalePeers::parse(output);
    std::sort(peers.begin(), peers.end());
    EXPECT_EQ(peers, (std::vector<TailscalePeers::Peer>{{"100.64.0.3", "100.64.0.3"}, {"pult.tail1.ts.net", "pult"}}));
    for (const char* unreadable : {"", "kein json", "[1]", R"({"Peer":[]})", R"({"Peer":{"k":1}})", R"({"Self":{}})"})
        EXPECT_TRUE(TailscalePeers::parse(unreadable).empty()) << unreadable;
}

// The search with a probe that answers from a table on the next turn of the main queue.
class NearbySearch : public ::testing::Test {
protected:
    void SetUp() override { setMainQueue(&loop); }
    void TearDown() override { setMainQueue(nullptr); }

    NearbyDevices::Probe tableProbe() {
        return [this](const std::string& host, int port, double timeout, PairLinkData::ProofDone answer) {
            asked.push_back(host + ":" + std::to_string(port) + "/" + std::to_string(timeout).substr(0, 3));
            const auto found = answers.find(host + ":" + std::to_string(port));
            mainQueue().post([answer, proof = found == answers.end() ? std::nullopt : std::optional(found->second)] { answer(proof); });
        };
    }

    RunLoopMainQueue loop;
    std::map<std::string, QVIdentity::Proof> answers;
    std::vector<std::string> asked;
};

TEST_F(NearbySearch, CableAndTailscaleChecksMergeIntoOneEntryAndEndTheSearch) {
    const std::string dev = "0123456789abcdef0123456789abcdef";
    answers = {{"169.254.255.1:8470", proofOf(dev)}, {"169.254.255.2:8470", proofOf(dev)},
               {"pult.ts.net:8480", proofOf("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb")}};
    NearbyDevices nearby(tableProbe(), [] { return std::vector<TailscalePeers::Peer>{{"pult.ts.net", "pult"}}; });
    nearby.pairingIndex = storedServers({});
    int changes = 0;
    nearby.changed = [&] { ++changes; };
    nearby.start();
    EXPECT_TRUE(nearby.searching());
    ASSERT_TRUE(loop.runUntil([&] { return !nearby.searching(); }, std::chrono::seconds(10)));

    std::vector<std::string> expectedAsks{"169.254.255.1:8470/1.5", "169.254.255.1:8480/1.5", "169.254.255.2:8470/1.5",
                                          "169.254.255.2:8480/1.5", "pult.ts.net:8470/1.5", "pult.ts.net:8480/1.5"};
    EXPECT_EQ(asked, expectedAsks);
    ASSERT_EQ(nearby.items().size(), 2u);
    EXPECT_EQ(nearby.items()[0].id, dev);
    EXPECT_EQ(nearby.items()[0].via, std::vector<std::string>{"Kabel direkt"});
    EXPECT_EQ(nearby.items()[0].host, "169.254.255.1");
    EXPECT_EQ(nearby.items()[1].name, "pult");
    EXPECT_EQ(nearby.items()[1].kind, Kind::bridge);
    EXPECT_GT(changes, 2);

    // A Bonjour answer for the same device joins its entry; a service without host or port is dropped.
    answers["buehne.local:8470"] = proofOf(dev);
    nearby.didResolve("_quorvantis._tcp.", "Quorvantis Bühne", "buehne.local.", 8470, {{"build", "5"}, {"api", "3"}});
    nearby.didResolve("_quorvantis._tcp.", "Quorvantis Leer", "", 8470, {});
    nearby.didResolve("_quorvantis._tcp.", "Quorvantis Null", "null.local", 0, {});
    loop.drain();
    ASSERT_EQ(nearby.items().size(), 2u);
    const auto& joined = nearby.items()[0];
    EXPECT_EQ(joined.via, (std::vector<std::string>{"Kabel direkt", "Bonjour"}));
    EXPECT_EQ(joined.name, "Bühne");
    EXPECT_EQ(joined.host, "buehne.local");
    EXPECT_EQ(joined.build, std::optional<std::string>("5"));
    EXPECT_EQ(asked.back(), "buehne.local:8470/3.0");

    // Stopping keeps the list; a new start merges into it.
    nearby.stop();
    EXPECT_EQ(nearby.items().size(), 2u);
    nearby.start();
    ASSERT_TRUE(loop.runUntil([&] { return !nearby.searching(); }, std::chrono::seconds(10)));
    EXPECT_EQ(nearby.items().size(), 2u);
    nearby.stop();
}

TEST_F(NearbySearch, AnswersAfterTheSearchIsGoneAreIgnored) {
    answers = {{"169.254.255.1:8470", proofOf("0123456789abcdef0123456789abcdef")}};
    {
        NearbyDevices nearby(tableProbe(), [] { return std::vector<TailscalePeers::Peer>{}; });
        nearby.start();
        nearby.stop();
    }
    loop.runUntil([] { return false; }, std::chrono::milliseconds(200));  // the pending answers run into nothing
    EXPECT_EQ(asked.size(), 4u);
}

}  // namespace
}  // namespace qv
