// The pairing limits of the real program as a test server, over its socket: an "X-Forwarded-For"
// that changes with every request from the loopback address (no proxy is configured) does not make
// a new caller, and once other addresses have used up the wrong codes allowed overall, the printed
// code still pairs from an address that has not failed.
#include "app/remote/RemoteProgramClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qvtest {
namespace {

class PairingCaller {
public:
    explicit PairingCaller(const TestServerProgram& server) : server_(server) {}

    // One signed pairing request from `source` with further header lines; the answer.
    ProgramAnswer pair(const std::string& code, const char* source, const std::string& extraHeaders = {}) const {
        const std::string body = nlohmann::json{{"code", code}, {"name", "Pult"}}.dump();
        std::string head = "POST /api/v2/pair HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" + extraHeaders;
        const auto headers =
            qv::QVSignedRequest::headers("POST", "/api/v2/pair", qv::textBytes(body), std::nullopt, key_, qv::clock().now());
        for (const auto& [name, value] : *headers) head += name + ": " + value + "\r\n";
        return server_.ask(head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, source);
    }

private:
    const TestServerProgram& server_;
    qv::TrustBytes key_ = qv::Ed25519::newPrivateKey();
};

TEST(PairingLimitProgram, ForwardedForMakesNoNewCallerAndTheRightCodeStillPairsFromAFreshAddress) {
    TestServerProgram server;
    ASSERT_TRUE(server.started()) << server.output();
    const std::string code = waitForCode(server);
    ASSERT_EQ(code.size(), 6u) << server.output();
    const std::string wrong = code == "000000" ? "000001" : "000000";
    const PairingCaller caller(server);

    for (int i = 0; i < 5; ++i) {
        const auto answer = caller.pair(wrong, "127.0.0.1", "X-Forwarded-For: 10.9.0." + std::to_string(i) + "\r\n");
        EXPECT_EQ(answer.status, 401) << i << " " << answer.body;
    }
    const auto blocked = caller.pair(wrong, "127.0.0.1", "X-Forwarded-For: 10.9.0.99\r\n");
    EXPECT_EQ(blocked.status, 429) << blocked.body;
    EXPECT_EQ(nlohmann::json::parse(blocked.body, nullptr, false).value("error", ""), "Zu viele Versuche – fünf Minuten warten");

    // Five more addresses use up the thirty wrong codes allowed overall.
    const std::vector<std::string> others = {"127.0.1.1", "127.0.1.2", "127.0.1.3", "127.0.1.4", "127.0.1.5"};
    for (const auto& source : others)
        for (int i = 0; i < 5; ++i) EXPECT_EQ(caller.pair(wrong, source.c_str()).status, 401) << source << " " << i;
    EXPECT_EQ(caller.pair(code, "127.0.1.1").status, 429) << "a caller that failed waits";

    const auto paired = caller.pair(code, "127.0.0.9");
    ASSERT_EQ(paired.status, 200) << paired.body;
    EXPECT_EQ(nlohmann::json::parse(paired.body, nullptr, false).value("token", "").size(), 64u);
}

}  // namespace
}  // namespace qvtest
