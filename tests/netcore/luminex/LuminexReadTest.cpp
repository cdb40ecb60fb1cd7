// The node reader against a stub node on 127.0.0.1:80 inside a private network namespace.
#include "NetCore/luminex/Luminex.h"
#include "netcore/luminex/NodeStub.h"
#include "netcore/net/PrivateNetwork.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace qv {
namespace {

using Json = nlohmann::json;
using Answer = test::NodeStub::Answer;

constexpr const char* node = "127.0.0.1";

// Runs the body with a fresh stub node in a private network namespace; answers why not when no
// namespace can be made.
std::optional<std::string> withNode(const std::function<void(test::NodeStub&)>& body) {
    return test::inPrivateNetwork([&] {
        test::NodeStub stub;
        if (!stub.listening()) {
            ADD_FAILURE() << "Port 80 im eigenen Namensraum nicht belegbar";
            return;
        }
        body(stub);
    });
}

// A node with two engines: 0 reads sACN (with an internal point and members out of order),
// 1 only outputs DMX; engine 2 has no points at all.
void fullNode(test::NodeStub& stub) {
    stub.on("deviceinfo", R"({"nr_processblocks": 3, "type": "LumiNode 12", "serial": "LN-42",
        "mac_address": "00:22:33:44:55:66", "short_name": "LN12", "long_name": "FOH Node",
        "nr_dmx_ports": 12, "auth": {"web_auth_enabled": true}})");
    stub.on("sw_version", R"({"current": "2.6.1", "alternate": "2.5.0"})");
    stub.on("active_profile_name", R"({"name": "Show", "modified": true})");
    stub.on("profile", R"([{"exists": true, "name": "Show"}, {"exists": false, "name": "Alt"},
        {"name": "ohne"}, {"exists": "true", "name": "Text"}, {"exists": true, "name": "__empty__"},
        {"exists": true, "name": "Probe"}])");
    stub.on("network_config", R"({"groups": {"10": {"name": "Video", "vid": 30},
        "2": {"network_settings": {"addresses": [{"ip": "10.0.0.31"}, {"ip": "10.0.1.31"}]}},
        "x": {"name": "kaputt"}}})");
    stub.on("IO", R"([{"id": 1, "io_class": "sacn", "universe": 12, "group": 2},
        {"id": 2, "io_class": "internal"}, {"id": 3, "io_class": "artnet"},
        {"id": 4, "io_class": "dmx", "universe": 1}, {"id": 3, "io_class": "artnet", "universe": 7},
        {"io_class": "ohne id"}])");
    stub.on("processblock", R"([{"id": 0, "name": "Haupt", "mode": "htp",
            "inputs": {"10": 1, "2": 3, "3": 2, "4": 99, "5": "1"}, "outputs": {"1": 4}},
        {"id": 1, "outputs": {"1": 4}}, {"id": 2}, {"name": "ohne id"}])");
    stub.on("pipeline/processblock/0/sources", R"({"inputs": [{"slot": 1, "active": true, "input_type": "sacn",
        "universe": 12, "source_ip": "10.0.0.5", "source_name": "FOH", "priority": 100,
        "missed_sequence_id_counter": 3, "source_timed_out_count": 1}, "kein Objekt", {}]})");
}

TEST(LuminexRead, FullReadSendsOnlyReadingRequestsAndBuildsTheStatus) {
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        fullNode(stub);
        const auto s = Luminex::read(node, true, std::nullopt);

        for (const auto& line : stub.requests()) EXPECT_EQ(line.rfind("GET /api/", 0), 0u) << line;
        EXPECT_EQ(stub.paths(), (std::vector<std::string>{
                                    "/api/deviceinfo", "/api/sw_version", "/api/active_profile_name", "/api/profile",
                                    "/api/network_config", "/api/IO", "/api/processblock",
                                    "/api/pipeline/processblock/0/sources"}));  // only engine 0 has inputs

        EXPECT_EQ(s.model, "LumiNode 12");
        EXPECT_EQ(s.serial, "LN-42");
        EXPECT_EQ(s.mac, "00:22:33:44:55:66");
        EXPECT_EQ(s.name, "FOH Node");
        EXPECT_EQ(s.dmxPorts, 12);
        EXPECT_TRUE(s.webAuth);
        EXPECT_EQ(s.firmware, "2.6.1");
        EXPECT_EQ(s.alternateFirmware, "2.5.0");
        EXPECT_EQ(s.activeProfile, "Show");
        EXPECT_TRUE(s.profileModified);
        EXPECT_EQ(s.profiles, (std::vector<std::string>{"Show", "Probe"}));

        ASSERT_EQ(s.groups.size(), 2u);
        EXPECT_EQ(s.groups[0].id, 2);
        EXPECT_EQ(s.groups[0].name, "Gruppe 2");
        EXPECT_EQ(s.groups[0].vlan, 0);
        EXPECT_EQ(s.groups[0].addresses, (std::vector<std::string>{"10.0.0.31", "10.0.1.31"}));
        EXPECT_EQ(s.groups[1].id, 10);
        EXPECT_EQ(s.groups[1].name, "Video");
        EXPECT_EQ(s.groups[1].vlan, 30);

        ASSERT_EQ(s.engines.size(), 3u);
        const auto& e0 = s.engines[0];
        EXPECT_EQ(e0.name, "Haupt");
        EXPECT_EQ(e0.mode, "htp");
        // Members by number: "2" (point 3, the later IO element) before "10" (point 1); the
        // internal point, the unknown id and the text value are left out.
        ASSERT_EQ(e0.inputs.size(), 2u);
        EXPECT_EQ(e0.inputs[0].label(), "Art-Net 7");
        EXPECT_EQ(e0.inputs[1].label(), "sACN 12");
        EXPECT_EQ(e0.inputs[1].group, 2);
        ASSERT_EQ(e0.sources.size(), 2u);
        EXPECT_EQ(e0.sources[0].ip, "10.0.0.5");
        EXPECT_EQ(e0.sources[0].priority, 100);
        EXPECT_EQ(e0.sources[0].missedPackets, 3);
        EXPECT_EQ(e0.sources[0].timeouts, 1);
        EXPECT_FALSE(e0.sources[1].active);  // {} takes every default
        EXPECT_FALSE(e0.sources[1].universe.has_value());
        EXPECT_TRUE(e0.hasActiveSource());
        EXPECT_EQ(s.engines[1].name, "Engine 2");
        EXPECT_TRUE(s.engines[1].sources.empty());
        EXPECT_EQ(s.usedEngines().size(), 2u);
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, ShortReadCarriesIdentityOverAndRebuildsEngines) {
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        fullNode(stub);
        Luminex::Status previous;
        previous.name = "vorher";
        previous.firmware = "1.0";
        previous.profiles = {"P"};
        previous.groups = {{5, "G", 5, {}}};
        previous.time = std::chrono::system_clock::time_point{};
        const auto s = Luminex::read(node, false, previous);
        EXPECT_EQ(stub.paths(), (std::vector<std::string>{"/api/IO", "/api/processblock",
                                                          "/api/pipeline/processblock/0/sources"}));
        EXPECT_EQ(s.name, "vorher");
        EXPECT_EQ(s.firmware, "1.0");
        EXPECT_EQ(s.profiles, previous.profiles);
        EXPECT_EQ(s.groups, previous.groups);
        EXPECT_GT(s.time, previous.time);
        EXPECT_EQ(s.engines.size(), 3u);
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, WithoutPreviousStatusEveryReadIsFull) {
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        fullNode(stub);
        const auto s = Luminex::read(node, false, std::nullopt);
        EXPECT_EQ(stub.paths().front(), "/api/deviceinfo");
        EXPECT_EQ(s.serial, "LN-42");
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, NamesFromLongOrShortName) {
    struct Case {
        const char* deviceinfo;
        const char* name;
    } cases[] = {
        {R"({"nr_processblocks": 1, "long_name": "Lang", "short_name": "Kurz"})", "Lang"},
        {R"({"nr_processblocks": 1, "long_name": "", "short_name": "Kurz"})", ""},
        {R"({"nr_processblocks": 1, "long_name": 5, "short_name": "Kurz"})", "Kurz"},
        {R"({"nr_processblocks": 1, "short_name": "Kurz"})", "Kurz"},
        {R"({"nr_processblocks": null})", ""},
    };
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        stub.on("IO", "[]");
        stub.on("processblock", "[]");
        for (const auto& c : cases) {
            stub.on("deviceinfo", c.deviceinfo);
            const auto s = Luminex::read(node, true, std::nullopt);
            EXPECT_EQ(s.name, c.name) << c.deviceinfo;
            EXPECT_TRUE(s.engines.empty());
        }
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, FailuresOfTheWholeRead) {
    struct Case {
        const char* what;
        std::function<void(test::NodeStub&)> setUp;
        bool full;
        const char* text;
    } cases[] = {
        {"deviceinfo als Liste", [](auto& s) { s.on("deviceinfo", "[]"); }, true,
         "kein Luminex-Gerät (keine LumiNode-Schnittstelle)"},
        {"ohne nr_processblocks", [](auto& s) { s.on("deviceinfo", R"({"serial": "x"})"); }, true,
         "kein Luminex-Gerät (keine LumiNode-Schnittstelle)"},
        {"IO verlangt Anmeldung", [](auto& s) { s.on("IO", Answer{401, "{}"}); }, false, "HTTP 401"},
        {"processblock fehlt", [](auto& s) { s.on("processblock", Answer{404, "{}"}); }, false, "HTTP 404"},
        {"Weiterleitung wird nicht verfolgt",
         [](auto& s) {
             s.on("IO", Answer(302, "", "Location: http://127.0.0.1/api/reboot\r\n"));
         },
         false, "HTTP 302"},
    };
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        for (const auto& c : cases) {
            fullNode(stub);
            c.setUp(stub);
            Luminex::Status previous;
            previous.name = "bleibt";
            try {
                (void)Luminex::read(node, c.full, previous);
                ADD_FAILURE() << c.what << ": kein Fehler";
            } catch (const Luminex::ReadError& e) {
                EXPECT_STREQ(e.what(), c.text) << c.what;
            }
        }
        for (const auto& path : stub.paths()) EXPECT_NE(path, "/api/reboot");
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, OptionalStepsAndSourcesMayFail) {
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        fullNode(stub);
        stub.on("sw_version", Answer{500, "{}"});
        stub.on("active_profile_name", "[1, 2]");                   // not an object
        stub.on("profile", Answer{200, "kein JSON"});
        stub.on("network_config", R"({"groups": []})");             // groups not an object
        stub.on("processblock", R"([{"id": 0, "inputs": {"1": 1}}, {"id": 1, "inputs": {"1": 3}}])");
        stub.on("pipeline/processblock/0/sources", Answer{503, ""});
        stub.on("pipeline/processblock/1/sources", R"({"inputs": [{"active": true, "source_ip": "10.0.0.9"}]})");
        Luminex::Status previous;
        previous.firmware = "alt";
        previous.activeProfile = "P";
        previous.profiles = {"P"};
        previous.groups = {{1, "G", 1, {}}};
        const auto s = Luminex::read(node, true, previous);
        EXPECT_EQ(s.firmware, "alt");
        EXPECT_EQ(s.activeProfile, "P");
        EXPECT_EQ(s.profiles, previous.profiles);
        EXPECT_EQ(s.groups, previous.groups);
        ASSERT_EQ(s.engines.size(), 2u);
        EXPECT_EQ(s.engines[0].name, "Engine 1");
        EXPECT_TRUE(s.engines[0].sources.empty());
        ASSERT_EQ(s.engines[1].sources.size(), 1u);
        EXPECT_EQ(s.engines[1].sources[0].ip, "10.0.0.9");
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, ProbeAndOutputBuffer) {
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        stub.on("deviceinfo", R"({"nr_processblocks": 1, "serial": null})");
        EXPECT_TRUE(Luminex::probe(node));
        stub.on("deviceinfo", R"({"nr_processblocks": 1})");
        EXPECT_FALSE(Luminex::probe(node));
        stub.on("deviceinfo", Answer{404, "{}"});
        EXPECT_FALSE(Luminex::probe(node));

        const std::pair<const char*, std::vector<std::uint8_t>> buffers[] = {
            {"[-5, 0, 17, 255, 300]", {0, 0, 17, 255, 255}},
            {"[1, 2.5]", {}},
            {"[1, \"2\"]", {}},
            {"[1.0, 18446744073709551615, -1e30]", {1, 255, 0}},
            {"{\"a\": 1}", {}},
        };
        for (const auto& [body, bytes] : buffers) {
            stub.on("pipeline/processblock/3/output/buffer", body);
            EXPECT_EQ(Luminex::outputBuffer(node, 3), bytes) << body;
        }
        stub.on("pipeline/processblock/3/output/buffer", Answer{404, ""});
        EXPECT_THROW(Luminex::outputBuffer(node, 3), Luminex::ReadError);
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, NothingLeavesForForbiddenPathsOrAddresses) {
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        stub.on("deviceinfo", R"({"nr_processblocks": 1, "serial": "x"})");
        EXPECT_THROW(Luminex::get(node, "reboot", 1.0), std::logic_error);
        EXPECT_THROW(Luminex::get(node, "../reboot", 1.0), std::logic_error);
        for (const char* address : {"127.0.0.1/api/reboot#", "127.0.0.1/api/reboot?", "127.0.0.1:80"}) {
            try {
                (void)Luminex::get(address, "deviceinfo", 1.0);
                ADD_FAILURE() << address;
            } catch (const Luminex::ReadError& e) {
                EXPECT_EQ(e.kind(), Luminex::ReadError::Kind::notLuminex) << address;
            }
            EXPECT_FALSE(Luminex::probe(address));
        }
        EXPECT_TRUE(stub.requests().empty());
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, OversizedAnswersAndBadBodies) {
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        stub.on("IO", Answer{200, "[" + std::string(Luminex::maxBody, ' ') + "]"});
        try {
            (void)Luminex::get(node, "IO", 3.0);
            ADD_FAILURE() << "zu große Antwort angenommen";
        } catch (const Luminex::ReadError& e) {
            EXPECT_EQ(e.kind(), Luminex::ReadError::Kind::unreachable);
        }
        stub.on("IO", "17");
        EXPECT_THROW(Luminex::get(node, "IO", 1.0), Luminex::ParseError);
        stub.on("IO", std::string(5000, '[') + std::string(5000, ']'));
        EXPECT_THROW(Luminex::get(node, "IO", 1.0), Luminex::ParseError);
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, SilentNodeIsUnreachableAfterItsTimeOut) {
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        stub.on("deviceinfo", Answer::silence());
        try {
            (void)Luminex::get(node, "deviceinfo", 0.3);
            ADD_FAILURE() << "stumme Gegenstelle ohne Fehler";
        } catch (const Luminex::ReadError& e) {
            EXPECT_EQ(e.kind(), Luminex::ReadError::Kind::unreachable);
            EXPECT_STREQ(e.what(), "Zeitüberschreitung der Anfrage.");
        }
        EXPECT_FALSE(Luminex::probe(node));  // its own 2 s, and no exception
        }))
        GTEST_SKIP() << *skip;
}

TEST(LuminexRead, AtMostTwoRequestsToOneNodeAtATime) {
    if (const auto skip = withNode([&](test::NodeStub& stub) {
        stub.on("deviceinfo", Answer{200, R"({"nr_processblocks": 1, "serial": "x"})", "", 150});
        std::vector<std::thread> callers;
        std::atomic<int> yes{0};
        for (int i = 0; i < 5; ++i)
            callers.emplace_back([&] {
                if (Luminex::probe(node)) ++yes;
            });
        for (auto& t : callers) t.join();
        EXPECT_EQ(yes.load(), 5);
        EXPECT_LE(stub.mostAtOnce(), 2);
        EXPECT_GE(stub.mostAtOnce(), 1);
        }))
        GTEST_SKIP() << *skip;
}

}  // namespace
}  // namespace qv
