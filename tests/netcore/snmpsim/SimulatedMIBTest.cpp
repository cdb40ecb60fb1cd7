// The request handling that every simulator shares: lookups, GETBULK limits, silence on a wrong
// community or version.
#include "NetCore/simulators/snmp/SimulatedAgent.h"
#include "NetCore/simulators/snmp/SimulatedMIB.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

SimulatedMIB table() {
    SimulatedMIB mib;
    // Added out of order on purpose; the last of two equal OIDs wins.
    mib.add({1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 2}, SNMPWireValue::octets("Port 2"));
    mib.add({1, 3, 6, 1, 2, 1, 1, 5, 0}, SNMPWireValue::octets("alt"));
    mib.add({1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 1}, SNMPWireValue::octets("Port 1"));
    mib.add({1, 3, 6, 1, 2, 1, 1, 5, 0}, SNMPWireValue::octets("SIM"));
    mib.add({1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 10}, SNMPWireValue::octets("Port 10"));
    mib.finish();
    return mib;
}

SNMPMessage request(SNMPPDUType type, std::vector<SNMPOIDArcs> oids, std::int64_t field1 = 0, std::int64_t field2 = 0) {
    SNMPMessage m;
    m.community = "public";
    m.type = type;
    m.requestID = 99;
    m.errorStatus = field1;
    m.errorIndex = field2;
    for (auto& oid : oids) m.varBinds.push_back({std::move(oid), SNMPWireValue::null()});
    return m;
}

TEST(SimulatedMIB, SortsAndKeepsTheLastOfEqualOIDs) {
    const auto mib = table();
    ASSERT_EQ(mib.size(), 4u);
    EXPECT_EQ(mib.entries()[0].oid, (SNMPOIDArcs{1, 3, 6, 1, 2, 1, 1, 5, 0}));
    EXPECT_EQ(mib.entries()[0].value, SNMPWireValue::octets("SIM"));
    EXPECT_EQ(mib.entries()[3].oid, (SNMPOIDArcs{1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 10}));  // 10 after 2
}

TEST(SimulatedMIB, GetAndGetNextAnswers) {
    const auto mib = table();
    const auto get = mib.respond(request(SNMPPDUType::get, {{1, 3, 6, 1, 2, 1, 1, 5, 0},
                                                             {1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 7},
                                                             {1, 3, 6, 1, 2, 1, 99, 1, 0}}));
    ASSERT_TRUE(get.has_value());
    EXPECT_EQ(get->type, SNMPPDUType::response);
    EXPECT_EQ(get->requestID, 99);
    ASSERT_EQ(get->varBinds.size(), 3u);
    EXPECT_EQ(get->varBinds[0].value, SNMPWireValue::octets("SIM"));
    EXPECT_EQ(get->varBinds[1].value, SNMPWireValue::noSuchInstance());  // the column exists
    EXPECT_EQ(get->varBinds[2].value, SNMPWireValue::noSuchObject());

    const auto next = mib.respond(request(SNMPPDUType::getNext, {{1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 2}, {1, 3, 6, 1, 3}}));
    ASSERT_EQ(next->varBinds.size(), 2u);
    EXPECT_EQ(next->varBinds[0].oid, (SNMPOIDArcs{1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 10}));
    EXPECT_EQ(next->varBinds[1].oid, (SNMPOIDArcs{1, 3, 6, 1, 3}));
    EXPECT_EQ(next->varBinds[1].value, SNMPWireValue::endOfMibView());

    EXPECT_FALSE(mib.respond(request(SNMPPDUType::set, {{1, 3, 6, 1, 2, 1, 1, 5, 0}})).has_value());
}

TEST(SimulatedMIB, GetBulkRepeatsAndStopsAtTheEnd) {
    const auto mib = table();
    // Non-repeater sysName's successor; the repeater walks the ports to the end of the table.
    const auto bulk = mib.respond(request(SNMPPDUType::getBulk, {{1, 3, 6, 1, 2, 1, 1, 5, 0}, {1, 3, 6, 1, 2, 1, 2}}, 1, 10));
    ASSERT_TRUE(bulk.has_value());
    ASSERT_EQ(bulk->varBinds.size(), 5u);
    EXPECT_EQ(bulk->varBinds[0].value, SNMPWireValue::octets("Port 1"));
    EXPECT_EQ(bulk->varBinds[1].value, SNMPWireValue::octets("Port 1"));
    EXPECT_EQ(bulk->varBinds[3].value, SNMPWireValue::octets("Port 10"));
    EXPECT_EQ(bulk->varBinds[4].value, SNMPWireValue::endOfMibView());
    EXPECT_EQ(bulk->errorStatus, 0);
    EXPECT_EQ(bulk->errorIndex, 0);

    // Negative fields count as 0; non-repeaters beyond the list cover it all.
    const auto none = mib.respond(request(SNMPPDUType::getBulk, {{1, 3, 6, 1, 2, 1, 2}}, -3, -1));
    EXPECT_TRUE(none->varBinds.empty());
    const auto allNonRepeaters = mib.respond(request(SNMPPDUType::getBulk, {{1, 3, 6, 1, 2, 1, 2}}, 5, 10));
    EXPECT_EQ(allNonRepeaters->varBinds.size(), 1u);
}

TEST(SimulatedMIB, GetBulkKeepsAnAnswerWithinOneFrame) {
    SimulatedMIB mib;
    for (std::uint32_t i = 1; i <= 200; ++i) mib.add({1, 3, 6, 1, 4, 1, 99, i}, SNMPWireValue::octets(std::string(40, 'x')));
    mib.finish();
    const auto bulk = mib.respond(request(SNMPPDUType::getBulk, {{1, 3, 6, 1, 4, 1, 99}}, 0, 1000));
    ASSERT_TRUE(bulk.has_value());
    EXPECT_GT(bulk->varBinds.size(), 10u);
    EXPECT_LT(bulk->varBinds.size(), 64u);
    EXPECT_LE(bulk->encode().size(), SimulatedMIB::bulkBudget + 64);
}

TEST(SimulatedAgent, AnswersOnlyVersion2cWithTheRightCommunity) {
    const auto build = [] { return table(); };
    auto asked = request(SNMPPDUType::get, {{1, 3, 6, 1, 2, 1, 1, 5, 0}});
    const auto reply = SimulatedAgent::answer(asked.encode(), "public", build);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(SNMPMessage::decode(*reply)->varBinds[0].value, SNMPWireValue::octets("SIM"));

    EXPECT_FALSE(SimulatedAgent::answer(asked.encode(), "geheim", build).has_value());
    asked.community = "Public";  // communities compare exactly
    EXPECT_FALSE(SimulatedAgent::answer(asked.encode(), "public", build).has_value());
    asked.community = "public";
    asked.version = SNMPMessage::version1;
    EXPECT_FALSE(SimulatedAgent::answer(asked.encode(), "public", build).has_value());
    const std::vector<std::uint8_t> garbage{0x30, 0x02, 0x05};
    EXPECT_FALSE(SimulatedAgent::answer(garbage, "public", build).has_value());
}

TEST(SimulatedAgent, RefusesATakenPortWithAGermanText) {
    SimulatedAgent first([](std::span<const std::uint8_t>) { return std::optional<std::vector<std::uint8_t>>(); });
    first.start(0);
    ASSERT_TRUE(first.isRunning());
    const auto port = first.boundPort();
    SimulatedAgent second([](std::span<const std::uint8_t>) { return std::optional<std::vector<std::uint8_t>>(); });
    try {
        second.start(port);
        FAIL() << "started on a taken port";
    } catch (const SimulatorError& error) {
        EXPECT_EQ(std::string(error.what()), "Port " + std::to_string(port) + " ist bereits belegt");
    }
    EXPECT_FALSE(second.isRunning());
    first.start(0);  // already running: nothing changes
    EXPECT_EQ(first.boundPort(), port);
    first.stop();
    first.stop();
    EXPECT_FALSE(first.isRunning());
}

}  // namespace
}  // namespace qv
