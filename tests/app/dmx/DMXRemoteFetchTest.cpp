// The client's universe request through the real remote client against a loopback stub that
// plays the server: the request it sends, and what a good answer, error statuses, a server that
// does not know the request and broken bodies become, both for the fetch and in the polling loop.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <variant>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/dmx/DMXRemote.h"
#include "Quorvantis/dmx/RemoteDMXLoop.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/TokenStore.h"
#include "platform/Keychain.h"
#include "platform/MainQueue.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"
#include "support/LoopbackServer.h"

namespace qv {
namespace {

struct Answer {
    int status = 200;
    std::string body;
};

// Answers each GET by its path (the query included); unknown paths get the 404 of a server
// without the request. Records every request line and whether it carried the pairing token.
class StubServer {
public:
    const std::string token = std::string(64, 'd');

    void script(const std::string& path, Answer answer) {
        std::lock_guard guard(lock_);
        answers_[path] = std::move(answer);
    }
    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    std::uint16_t port() const { return server_.port(); }

private:
    void session(int fd) {
        timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string data;
        char buffer[4096];
        while (data.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        const std::string line = data.substr(0, data.find("\r\n"));
        Answer answer{404, R"({"error":"unbekannt"})"};
        if (line.find("/api/v2/identity") != std::string::npos) {
            answer = {404, "{}"};  // a server paired by its address
        } else {
            std::lock_guard guard(lock_);
            lines_.push_back(line);
            const auto target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
            if (data.find("Bearer " + token) == std::string::npos) {
                answer = {401, R"({"error":"Nicht gekoppelt"})"};
            } else if (const auto found = answers_.find(target); found != answers_.end()) {
                answer = found->second;
            }
        }
        qvtest::sendAll(fd, "HTTP/1.1 " + std::to_string(answer.status) +
                                " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
    }

    mutable std::mutex lock_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> lines_;
    qvtest::LoopbackServer server_{[this](int fd, int) { session(fd); }};  // last: stops first
};

std::string goodBody(int level) {
    std::string data = "[" + std::to_string(level);
    for (int i = 1; i < 512; ++i) data += ",0";
    return R"({"label":"sACN 1","sources":[{"id":"cid-1","name":"Pult","ip":"127.0.0.1","priority":100,"active":true}],)"
           R"("source":"cid-1","data":)" + data + R"(],"nodeOutput":false})";
}

class DMXRemoteFetch : public ::testing::Test {
protected:
    qvtest::ClientModeGuard clientMode{true};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    StubServer server;
    RemoteClient& client = RemoteClient::shared();
    const std::map<std::string, std::string> info = client.serverInfo;

    DMXRemoteFetch() {
        UserDefaults::standard().set("server.address", "127.0.0.1:" + std::to_string(server.port()));
        Keychain::removeAll(TokenStore::service());
        TokenStore::write(RemoteClient::account(), server.token);
        client.serverInfo.clear();
    }
    ~DMXRemoteFetch() override {
        client.forgetVerification(RemoteClient::account());
        client.serverInfo = info;
        UserDefaults::standard().remove("server.address");
        Keychain::removeAll(TokenStore::service());
    }

    DMXRemote::Result fetch(const UniverseKey& key, const std::optional<std::string>& source) {
        std::optional<DMXRemote::Result> result;
        DMXRemote::fetch(key, source, [&](DMXRemote::Result r) { result = std::move(r); });
        loop.runUntil([&] { return result.has_value(); }, std::chrono::seconds(10));
        if (!result) return DMXRemote::Failure{"no answer within the time limit"};
        return *result;
    }
};

TEST_F(DMXRemoteFetch, SendsTheUniverseAndSenderAndReadsTheAnswer) {
    server.script("/api/v2/dmx?u=sACN:1&src=cid-1", {200, goodBody(77)});
    const auto result = fetch({NetProtocol::sacn, 1}, std::string("cid-1"));
    ASSERT_TRUE(std::holds_alternative<DMXRemote::Reply>(result)) << std::get<DMXRemote::Failure>(result).text;
    const auto& reply = std::get<DMXRemote::Reply>(result);
    EXPECT_EQ(reply.source, std::optional<std::string>("cid-1"));
    EXPECT_EQ(reply.data.at(0), 77);
    EXPECT_EQ(server.lines().back(), "GET /api/v2/dmx?u=sACN:1&src=cid-1 HTTP/1.1");
}

TEST_F(DMXRemoteFetch, ErrorsAndBrokenBodiesBecomeFailuresWithTheirReason) {
    const struct {
        UniverseKey key;
        Answer answer;
        std::string text;
    } cases[] = {
        {{NetProtocol::sacn, 2}, {400, R"({"error":"Universum ungültig"})"}, "Universum ungültig"},
        {{NetProtocol::sacn, 3}, {404, R"({"error":"Universum unbekannt"})"}, "Universum unbekannt"},
        {{NetProtocol::sacn, 4}, {503, "kaputt"}, "Server antwortet mit 503"},
        {{NetProtocol::sacn, 5}, {200, "not json"}, "Antwort unlesbar: kein JSON"},
        {{NetProtocol::sacn, 6}, {200, goodBody(300)}, "Antwort unlesbar: Wert außerhalb 0…255 bei Kanal 1"},
        {{NetProtocol::sacn, 7}, {200, goodBody(1).substr(0, 100)}, "Antwort unlesbar: kein JSON"},
        // A server that has no such request at all answers its general 404.
        {{NetProtocol::artnet, 8}, {404, R"({"error":"unbekannt"})"}, "unbekannt"},
    };
    for (const auto& c : cases) {
        server.script(DMXRemote::path(c.key, std::nullopt), c.answer);
        const auto result = fetch(c.key, std::nullopt);
        ASSERT_TRUE(std::holds_alternative<DMXRemote::Failure>(result)) << c.text;
        EXPECT_EQ(std::get<DMXRemote::Failure>(result).text, c.text);
    }
}

TEST_F(DMXRemoteFetch, LoopShowsAnswersAndFailuresOfTheServer) {
    const UniverseKey key{NetProtocol::sacn, 1};
    RemoteDMXLoop grid(key);  // the remote client's server
    server.script(DMXRemote::path(key, std::nullopt), {404, R"({"error":"Universum unbekannt"})"});
    grid.show(true);
    loop.runUntil([&] { return grid.note().has_value(); }, std::chrono::seconds(10));
    EXPECT_EQ(grid.note(), std::optional<std::string>("Server: Universum unbekannt"));
    EXPECT_FALSE(grid.view(clock().now()).feed);

    server.script(DMXRemote::path(key, std::nullopt), {200, goodBody(12)});
    loop.runUntil([&] { return grid.reply().has_value(); }, std::chrono::seconds(10));
    ASSERT_TRUE(grid.reply());
    EXPECT_EQ(grid.reply()->data.at(0), 12);
    EXPECT_EQ(grid.note(), std::nullopt);
    grid.hide();
}

TEST_F(DMXRemoteFetch, ServerWhoseHelloLacksTheAnswerIsNotAsked) {
    client.serverInfo = {{"name", "alt"}, {"actions", "net.restart"}};
    RemoteDMXLoop grid({NetProtocol::sacn, 1});
    grid.show(true);
    loop.runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(grid.note(), std::optional<std::string>(RemoteDMXLoop::updateNote));
    EXPECT_TRUE(server.lines().empty());
}

}  // namespace
}  // namespace qv
