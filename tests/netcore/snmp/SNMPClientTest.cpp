// The client against a scripted agent on 127.0.0.1: what it sends, when it repeats, how it walks.
#include "NetCore/net/NetError.h"
#include "NetCore/simulators/snmp/SimulatedAgent.h"
#include "NetCore/simulators/snmp/SimulatedMIB.h"
#include "NetCore/snmp/SNMPBER.h"
#include "NetCore/snmp/SNMPClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace qv {
namespace {

// Answers are awaited generously, so a loaded machine does not turn them into repeats; tests of
// silence use the short time-out.
constexpr double answerTimeout = 2.0;
constexpr double shortTimeout = 0.15;

// An agent whose answer to the n-th request (counted from 0) the test decides.
class ScriptedAgent {
public:
    using Script = std::function<std::optional<SNMPMessage>(const SNMPMessage& request, int n)>;

    explicit ScriptedAgent(Script script)
        : script_(std::move(script)), agent_([this](std::span<const std::uint8_t> datagram) {
              auto request = SNMPMessage::decode(datagram);
              if (!request) return std::optional<std::vector<std::uint8_t>>();
              int n = 0;
              std::optional<std::vector<std::uint8_t>> raw;
              {
                  std::lock_guard lock(mutex_);
                  n = static_cast<int>(requests_.size());
                  requests_.push_back(*request);
                  raw = rawReply_;
              }
              if (raw) return raw;
              auto reply = script_(*request, n);
              if (!reply) return std::optional<std::vector<std::uint8_t>>();
              return std::optional<std::vector<std::uint8_t>>(reply->encode());
          }) {
        agent_.start(0);
    }

    // Answers every request with these bytes instead.
    void replyRaw(std::vector<std::uint8_t> bytes) {
        std::lock_guard lock(mutex_);
        rawReply_ = std::move(bytes);
    }

    std::uint16_t port() const { return agent_.boundPort(); }
    std::vector<SNMPMessage> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    SNMPClient client(int retries = 1, double timeout = answerTimeout) const {
        return SNMPClient("127.0.0.1", "public", timeout, retries, port());
    }

private:
    Script script_;
    std::optional<std::vector<std::uint8_t>> rawReply_;
    mutable std::mutex mutex_;
    std::vector<SNMPMessage> requests_;
    SimulatedAgent agent_;  // last: stops first
};

SNMPMessage replyTo(const SNMPMessage& request, std::vector<SNMPVarBind> bindings, std::int64_t status = 0,
                    std::int64_t index = 0) {
    SNMPMessage reply = request;
    reply.type = SNMPPDUType::response;
    reply.errorStatus = status;
    reply.errorIndex = index;
    reply.varBinds = std::move(bindings);
    return reply;
}

// A small table: 30 rows below 1.3.6.1.2.1.2.2.1 and one row after it.
SimulatedMIB sampleTable() {
    SimulatedMIB mib;
    const SNMPOIDArcs descr{1, 3, 6, 1, 2, 1, 2, 2, 1, 2};
    for (std::uint32_t i = 1; i <= 30; ++i) mib.add(descr, {i}, SNMPWireValue::octets("Port " + std::to_string(i)));
    mib.add({1, 3, 6, 1, 2, 1, 31, 1, 1, 1, 1, 1}, SNMPWireValue::octets("after"));
    mib.add({1, 3, 6, 1, 2, 1, 1, 5, 0}, SNMPWireValue::octets("before"));
    mib.finish();
    return mib;
}

ScriptedAgent::Script tableScript(bool answerBulk = true) {
    return [answerBulk](const SNMPMessage& request, int) -> std::optional<SNMPMessage> {
        if (request.type == SNMPPDUType::getBulk && !answerBulk) return std::nullopt;
        static const SimulatedMIB mib = sampleTable();
        return mib.respond(request);
    };
}


// MARK: Single requests

TEST(SNMPClient, GetAnswersByTheAgentsOIDText) {
    ScriptedAgent agent([](const SNMPMessage& request, int) {
        return replyTo(request, {{{1, 3, 6, 1, 2, 1, 1, 5, 0}, SNMPWireValue::octets("SIM")},
                                 {{1, 3, 6, 1, 2, 1, 1, 3, 0}, SNMPWireValue::timeTicks(4200)},
                                 {{1, 3, 6, 1, 2, 1, 1, 9, 0}, SNMPWireValue::noSuchObject()}});
    });
    const auto values = agent.client().get({".1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.9.0"});
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values.at("1.3.6.1.2.1.1.5.0"), SNMPValue::string("SIM"));
    EXPECT_EQ(values.at("1.3.6.1.2.1.1.3.0"), SNMPValue::ticks(4200));
    EXPECT_EQ(values.at("1.3.6.1.2.1.1.9.0"), SNMPValue::noSuch());  // a missing object is no failure

    const auto requests = agent.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type, SNMPPDUType::get);
    EXPECT_EQ(requests[0].version, SNMPMessage::version2c);
    EXPECT_EQ(requests[0].community, "public");
    ASSERT_EQ(requests[0].varBinds.size(), 3u);
    EXPECT_EQ(requests[0].varBinds[0].oid, (SNMPOIDArcs{1, 3, 6, 1, 2, 1, 1, 5, 0}));
    EXPECT_EQ(requests[0].varBinds[0].value, SNMPWireValue::null());
}

TEST(SNMPClient, RepeatsTheSameRequestOnlyAfterATimeOut) {
    // The first try goes unanswered, the second gets a stale answer (another request id, passed
    // over), the third is answered.
    ScriptedAgent agent([](const SNMPMessage& request, int n) -> std::optional<SNMPMessage> {
        if (n == 0) return std::nullopt;
        auto reply = replyTo(request, {{{1, 3, 6, 1, 2, 1, 1, 5, 0}, SNMPWireValue::octets("spät")}});
        if (n == 1) reply.requestID += 1;
        return reply;
    });
    const auto values = agent.client(2, 0.5).get({"1.3.6.1.2.1.1.5.0"});
    EXPECT_EQ(values.at("1.3.6.1.2.1.1.5.0").text(), "spät");
    const auto requests = agent.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].requestID, requests[2].requestID);  // a repeat, not a new request
}

TEST(SNMPClient, FailuresAndHowOftenTheyAreTried) {
    struct Case {
        const char* name;
        ScriptedAgent::Script script;
        std::optional<std::vector<std::uint8_t>> raw;
        int retries;
        bool once;
        std::string text;
        int sent;
    };
    const auto silent = [](const SNMPMessage&, int) -> std::optional<SNMPMessage> { return std::nullopt; };
    const auto status5 = [](const SNMPMessage& request, int) -> std::optional<SNMPMessage> {
        return replyTo(request, {{{1, 3, 6, 1, 2, 1, 1, 5, 0}, SNMPWireValue::null()}}, 5, 1);
    };
    const auto badValue = [](const SNMPMessage& request, int) -> std::optional<SNMPMessage> {
        return replyTo(request, {{{1, 3, 6, 1, 2, 1, 1, 5, 0}, {SNMPBER::ipAddress, {1, 2}}}});
    };
    const auto notAResponse = [](const SNMPMessage& request, int) -> std::optional<SNMPMessage> {
        auto reply = replyTo(request, {});
        reply.type = SNMPPDUType::report;
        return reply;
    };
    const Case cases[] = {
        {"silent agent", silent, std::nullopt, 2, false, "Zeitüberschreitung", 3},
        {"silent agent, one try", silent, std::nullopt, 3, true, "Zeitüberschreitung", 1},
        {"error status", status5, std::nullopt, 3, false, "SNMP-Fehler 5", 1},
        {"undecodable value", badValue, std::nullopt, 3, false, "Ungültige SNMP-Antwort", 1},
        {"not a response", notAResponse, std::nullopt, 3, false, "Ungültige SNMP-Antwort", 1},
        {"garbage", silent, std::vector<std::uint8_t>{0x30, 0x03, 0x02, 0x01}, 3, false, "Ungültige SNMP-Antwort", 1},
    };
    for (const auto& c : cases) {
        ScriptedAgent agent(c.script);
        if (c.raw) agent.replyRaw(*c.raw);
        const auto client = agent.client(c.retries, c.sent > 1 || c.once ? shortTimeout : answerTimeout);
        try {
            if (c.once)
                client.getOnce({"1.3.6.1.2.1.1.5.0"});
            else
                client.get({"1.3.6.1.2.1.1.5.0"});
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), c.text) << c.name;
        }
        EXPECT_EQ(static_cast<int>(agent.requests().size()), c.sent) << c.name;
    }
}

TEST(SNMPClient, StatusErrorCarriesStatusAndIndex) {
    ScriptedAgent agent([](const SNMPMessage& request, int) -> std::optional<SNMPMessage> {
        return replyTo(request, {}, 2, 3);
    });
    try {
        agent.client().get({"1.3.6.1.2.1.1.5.0"});
        FAIL() << "no failure";
    } catch (const SNMPClient::SNMPStatusError& error) {
        EXPECT_EQ(error.status(), 2);
        EXPECT_EQ(error.index(), 3);
    }
}

TEST(SNMPClient, RefusesBadInputWithoutSending) {
    ScriptedAgent agent(tableScript());
    const auto client = agent.client();
    EXPECT_TRUE(client.get({}).empty());
    try {
        client.get({"1.3.6.1.2.1.1.5.0", "1.3.x"});
        FAIL() << "no failure";
    } catch (const NetError& error) {
        EXPECT_EQ(error.kind(), NetError::Kind::protocolError);
        EXPECT_STREQ(error.what(), "Ungültige OID: 1.3.x");
    }
    try {
        SNMPClient("switch.local", "public", shortTimeout, 0, 161).get({"1.3.6.1.2.1.1.5.0"});
        FAIL() << "no failure";
    } catch (const NetError& error) {
        EXPECT_EQ(error.kind(), NetError::Kind::socket);
    }
    EXPECT_TRUE(agent.requests().empty());
}

TEST(SNMPClient, GetNextAndGetBulkSendTheirFields) {
    ScriptedAgent agent(tableScript());
    const auto client = agent.client();
    const auto next = client.getNext({"1.3.6.1.2.1.2.2.1.2"});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].first, "1.3.6.1.2.1.2.2.1.2.1");
    const auto bulk = client.getBulk({"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.2.2.1.2.28"}, 1, 4);
    ASSERT_EQ(bulk.size(), 5u);  // one non-repeater, then four repetitions of one
    EXPECT_EQ(bulk[0].first, "1.3.6.1.2.1.2.2.1.2.1");
    EXPECT_EQ(bulk[3].first, "1.3.6.1.2.1.31.1.1.1.1.1");
    EXPECT_TRUE(bulk[4].second.isNoSuch());  // end of the table
    const auto requests = agent.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].type, SNMPPDUType::getBulk);
    EXPECT_EQ(requests[1].errorStatus, 1);
    EXPECT_EQ(requests[1].errorIndex, 4);
}

// MARK: Walk

TEST(SNMPClient, WalkStartsWithGetNextThenBulksOfTwelve) {
    ScriptedAgent agent(tableScript());
    const auto rows = agent.client().walk("1.3.6.1.2.1.2.2.1.2", 1000);
    ASSERT_EQ(rows.size(), 30u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, "1.3.6.1.2.1.2.2.1.2." + std::to_string(i + 1));
        EXPECT_EQ(rows[i].second.text(), "Port " + std::to_string(i + 1));
    }
    const auto requests = agent.requests();
    ASSERT_EQ(requests.size(), 4u);  // 1 + 12 + 12 + the bulk that leaves the subtree
    EXPECT_EQ(requests[0].type, SNMPPDUType::getNext);
    EXPECT_EQ(requests[0].varBinds[0].oid, (SNMPOIDArcs{1, 3, 6, 1, 2, 1, 2, 2, 1, 2}));
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].type, SNMPPDUType::getBulk);
        EXPECT_EQ(requests[i].errorStatus, 0);
        EXPECT_EQ(requests[i].errorIndex, 12);
    }
    EXPECT_EQ(requests[1].varBinds[0].oid, (SNMPOIDArcs{1, 3, 6, 1, 2, 1, 2, 2, 1, 2, 1}));
}

TEST(SNMPClient, WalkRowLimitStopsAfterTheReplyThatReachesIt) {
    ScriptedAgent agent(tableScript());
    const auto client = agent.client();
    EXPECT_EQ(client.walk("1.3.6.1.2.1.2.2.1.2", 1).size(), 1u);
    EXPECT_EQ(client.walk("1.3.6.1.2.1.2.2.1.2", 5).size(), 13u);   // 1 + one bulk of 12
    EXPECT_EQ(client.walk("1.3.6.1.2.1.2.2.1.2", 13).size(), 13u);
    EXPECT_EQ(client.walk("1.3.6.1.2.1.2.2.1.2", 14).size(), 25u);
    const auto before = agent.requests().size();
    EXPECT_TRUE(client.walk("1.3.6.1.2.1.2.2.1.2", 0).empty());
    EXPECT_EQ(agent.requests().size(), before);  // no traffic
}

TEST(SNMPClient, WalkFallsBackToGetNextWhenBulkTimesOut) {
    ScriptedAgent agent(tableScript(false));
    const auto rows = agent.client(1, 0.5).walk("1.3.6.1.2.1.2.2.1.2", 1000);
    EXPECT_EQ(rows.size(), 30u);
    const auto requests = agent.requests();
    // GETNEXT, GETBULK twice (one retry), then GETNEXT for the other 29 rows and the end.
    ASSERT_EQ(requests.size(), 1u + 2u + 30u);
    EXPECT_EQ(requests[1].type, SNMPPDUType::getBulk);
    EXPECT_EQ(requests[2].type, SNMPPDUType::getBulk);
    for (std::size_t i = 3; i < requests.size(); ++i) EXPECT_EQ(requests[i].type, SNMPPDUType::getNext) << i;
}

TEST(SNMPClient, WalkEndings) {
    const SNMPOIDArcs row{1, 3, 6, 1, 2, 1, 1, 5, 0};
    struct Case {
        const char* name;
        ScriptedAgent::Script script;
        std::size_t rows;
        std::string error;  // empty: no failure
    };
    const Case cases[] = {
        {"end of MIB view inside the root",
         [](const SNMPMessage& request, int) -> std::optional<SNMPMessage> {
             SimulatedMIB mib;
             mib.add({1, 3, 6, 1, 2, 1, 1, 1, 0}, SNMPWireValue::octets("a"));
             mib.add({1, 3, 6, 1, 2, 1, 1, 5, 0}, SNMPWireValue::octets("b"));
             return mib.respond(request);
         },
         2, ""},
        {"empty reply",
         [row](const SNMPMessage& request, int n) -> std::optional<SNMPMessage> {
             if (n == 0) return replyTo(request, {{row, SNMPWireValue::octets("x")}});
             return replyTo(request, {});
         },
         1, ""},
        {"repeated OID",
         [row](const SNMPMessage& request, int) -> std::optional<SNMPMessage> {
             return replyTo(request, {{row, SNMPWireValue::octets("x")}, {row, SNMPWireValue::octets("x")}});
         },
         1, ""},
        {"noSuchName ends it with the rows so far",
         [row](const SNMPMessage& request, int n) -> std::optional<SNMPMessage> {
             if (n == 0) return replyTo(request, {{row, SNMPWireValue::octets("x")}});
             return replyTo(request, {}, 2, 1);
         },
         1, ""},
        {"another error status is thrown",
         [row](const SNMPMessage& request, int n) -> std::optional<SNMPMessage> {
             if (n == 0) return replyTo(request, {{row, SNMPWireValue::octets("x")}});
             return replyTo(request, {}, 5, 1);
         },
         0, "SNMP-Fehler 5"},
        {"a time-out after rows drops them",
         [row](const SNMPMessage& request, int n) -> std::optional<SNMPMessage> {
             if (n == 0) return replyTo(request, {{row, SNMPWireValue::octets("x")}});
             return std::nullopt;
         },
         0, "Zeitüberschreitung"},
    };
    for (const auto& c : cases) {
        ScriptedAgent agent(c.script);
        try {
            const auto rows = agent.client(0, 1.0).walk("1.3.6.1.2.1.1", 100);
            EXPECT_TRUE(c.error.empty()) << c.name;
            EXPECT_EQ(rows.size(), c.rows) << c.name;
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), c.error) << c.name;
        }
    }
}

// MARK: Redirect table

TEST(SNMPClient, RedirectedHostsAreAskedAtTheLoopbackPort) {
    ScriptedAgent agent(tableScript());
    const SNMPClient client("127.0.0.177", "public", answerTimeout, 0, 161);
    SNMPClient::redirect("127.0.0.177", agent.port());
    EXPECT_EQ(SNMPClient::redirectedPort("127.0.0.177"), agent.port());
    EXPECT_EQ(client.get({"1.3.6.1.2.1.1.5.0"}).at("1.3.6.1.2.1.1.5.0").text(), "before");
    EXPECT_EQ(client.host(), "127.0.0.177");

    SNMPClient::removeRedirect("127.0.0.177");
    EXPECT_FALSE(SNMPClient::redirectedPort("127.0.0.177").has_value());
    try {
        SNMPClient("127.0.0.177", "public", shortTimeout, 0, 161).get({"1.3.6.1.2.1.1.5.0"});  // nothing there
        FAIL() << "no failure";
    } catch (const NetError& error) {
        EXPECT_EQ(error.kind(), NetError::Kind::timeout);
    }
    EXPECT_EQ(agent.requests().size(), 1u);
}

}  // namespace
}  // namespace qv
