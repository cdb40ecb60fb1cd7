// Stored form of MANet::Announce: exact key names, optional keys only when present, and tolerant
// reading of records that lack members or carry damaged ones.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "NetCore/lighting/MANet.h"
#include "platform/Clock.h"

namespace qv {
namespace {

using Announce = MANet::Announce;
using nlohmann::json;

Announce everythingSet() {
    Announce a;
    a.name = "Oberbeleuchter-Main";
    a.stationName = "Oberbeleuchter-Main";
    a.sessionName = "SIM-Show";
    a.sessionID = "123456789abcdef0";
    a.masterIP = "192.168.0.105";
    a.showfile = "Tour";
    a.softwareVersion = "3.9.63.11";
    a.mac = "e4:4f:29:01:e7:98";
    a.netmask = "255.255.255.0";
    a.deviceType = 6;
    a.sessionSlot = 0;
    a.sessionNumber = 1;
    a.joinedSession = 5;
    a.joinedAt = *fromReferenceSeconds(740000000.5);
    a.joinedPeers = {"00:0a:0b:00:00:11", "00:0a:0b:00:00:22"};
    a.masterPriority = 2;
    a.fullStatus = true;
    a.nodePorts = {{1, true, 1}, {2, false, 65536}};
    return a;
}

TEST(MANetJSON, RoundTripAndKeys) {
    const Announce a = everythingSet();
    const json j = a.toJSON();
    for (const char* key : {"name", "stationName", "sessionName", "sessionID", "masterIP", "showfile",
                            "softwareVersion", "mac", "netmask", "deviceType", "sessionSlot", "sessionNumber",
                            "joinedSession", "joinedAt", "joinedPeers", "masterPriority", "fullStatus", "nodePorts"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j.size(), 18u);
    EXPECT_DOUBLE_EQ(j["joinedAt"].get<double>(), 740000000.5) << "seconds since 2001";
    EXPECT_EQ(j["nodePorts"][1], (json{{"port", 2}, {"active", false}, {"universe", 65536}}));
    EXPECT_EQ(Announce::fromJSON(j), a);
    // Through text, as stored.
    EXPECT_EQ(Announce::fromJSON(json::parse(j.dump())), a);

    const json unix = a.toJSON(Announce::DateForm::unixSeconds);
    EXPECT_DOUBLE_EQ(unix["joinedAt"].get<double>(), 740000000.5 + kReferenceDateUnixSeconds);
    EXPECT_EQ(Announce::fromJSON(unix, Announce::DateForm::unixSeconds), a);
}

TEST(MANetJSON, AbsentOptionalsAreNotWritten) {
    const json j = Announce{}.toJSON();
    for (const char* key : {"stationName", "sessionSlot", "sessionNumber", "joinedSession", "joinedAt",
                            "masterPriority"})
        EXPECT_FALSE(j.contains(key)) << key;
    EXPECT_EQ(j.size(), 12u);
    EXPECT_EQ(Announce::fromJSON(j), Announce{});
}

// A record written by another version of the program, or damaged in one member, keeps the rest.
TEST(MANetJSON, ReadsTolerantly) {
    const Announce full = everythingSet();
    struct Case {
        const char* what;
        std::function<void(json&)> damage;
        std::function<void(Announce&)> expect;  // applied to everythingSet()
    };
    const Case cases[] = {
        {"missing name", [](json& j) { j.erase("name"); }, [](Announce& a) { a.name.clear(); }},
        {"missing fullStatus", [](json& j) { j.erase("fullStatus"); }, [](Announce& a) { a.fullStatus = false; }},
        {"missing nodePorts", [](json& j) { j.erase("nodePorts"); }, [](Announce& a) { a.nodePorts.clear(); }},
        {"missing deviceType", [](json& j) { j.erase("deviceType"); }, [](Announce& a) { a.deviceType = 0; }},
        {"missing joinedPeers", [](json& j) { j.erase("joinedPeers"); }, [](Announce& a) { a.joinedPeers.clear(); }},
        {"deviceType as text", [](json& j) { j["deviceType"] = "6"; }, [](Announce& a) { a.deviceType = 0; }},
        {"deviceType too large", [](json& j) { j["deviceType"] = 1e12; }, [](Announce& a) { a.deviceType = 0; }},
        {"deviceType whole float", [](json& j) { j["deviceType"] = 6.0; }, [](Announce&) {}},
        {"mac as number", [](json& j) { j["mac"] = 5; }, [](Announce& a) { a.mac.clear(); }},
        {"sessionSlot null", [](json& j) { j["sessionSlot"] = nullptr; }, [](Announce& a) { a.sessionSlot.reset(); }},
        {"masterPriority fraction", [](json& j) { j["masterPriority"] = 2.5; },
         [](Announce& a) { a.masterPriority.reset(); }},
        {"joinedAt as text", [](json& j) { j["joinedAt"] = "gestern"; }, [](Announce& a) { a.joinedAt.reset(); }},
        {"joinedAt out of range", [](json& j) { j["joinedAt"] = 1e300; }, [](Announce& a) { a.joinedAt.reset(); }},
        {"stationName as bool", [](json& j) { j["stationName"] = true; }, [](Announce& a) { a.stationName.reset(); }},
        {"fullStatus as number", [](json& j) { j["fullStatus"] = 1; }, [](Announce& a) { a.fullStatus = false; }},
        {"a peer that is no text", [](json& j) { j["joinedPeers"][0] = 7; },
         [](Announce& a) { a.joinedPeers.erase(a.joinedPeers.begin()); }},
        {"a node port without universe", [](json& j) { j["nodePorts"][0].erase("universe"); },
         [](Announce& a) { a.nodePorts.erase(a.nodePorts.begin()); }},
        {"a node port without port", [](json& j) { j["nodePorts"][1].erase("port"); },
         [](Announce& a) { a.nodePorts.pop_back(); }},
        {"a node port that is no object", [](json& j) { j["nodePorts"][0] = 3; },
         [](Announce& a) { a.nodePorts.erase(a.nodePorts.begin()); }},
        {"a node port without active", [](json& j) { j["nodePorts"][0].erase("active"); },
         [](Announce& a) { a.nodePorts[0].active = false; }},
        {"nodePorts as object", [](json& j) { j["nodePorts"] = json::object(); },
         [](Announce& a) { a.nodePorts.clear(); }},
        {"unknown key", [](json& j) { j["futureField"] = {1, 2}; }, [](Announce&) {}},
    };
    for (const auto& c : cases) {
        json j = full.toJSON();
        c.damage(j);
        Announce expected = full;
        c.expect(expected);
        EXPECT_EQ(Announce::fromJSON(j), expected) << c.what;
    }
    EXPECT_EQ(Announce::fromJSON(json::object()), Announce{});
    for (const json& notAnObject : {json(), json(3), json("x"), json::array()})
        EXPECT_FALSE(Announce::fromJSON(notAnObject)) << notAnObject.dump();
}

}  // namespace
}  // namespace qv
