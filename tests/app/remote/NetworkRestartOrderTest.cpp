// On a client, a changed network configuration reaches the server before the restart that is to
// take it up: the upload of "network.v1" is answered before "net.restart" arrives, also when the
// upload is slow or has to be sent again; a restart that would overtake it is not sent at all.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <vector>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/remote/ClientActionSender.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/SettingsStore.h"
#include "Quorvantis/remote/TokenStore.h"
#include "platform/Keychain.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"
#include "support/ClientModeGuard.h"
#include "support/LoopbackServer.h"

namespace qv {
namespace {

// A server that answers every connection on a thread of its own, so a command the client sent
// early would be seen while a settings upload is still unanswered. It writes down, in order, when
// an upload came in, when it was answered and when a command came in.
class OrderingServer {
public:
    std::string token = std::string(64, 'r');
    std::chrono::milliseconds uploadDelay{300};
    int failingUploads = 0;  // the first uploads get a 500, as from a server that is busy

    std::vector<std::string> log() const {
        std::lock_guard guard(lock_);
        return log_;
    }
    std::uint16_t port() const { return server_.port(); }

private:
    static qvtest::LoopbackServer::Options options() {
        qvtest::LoopbackServer::Options o;
        o.concurrent = true;
        o.backlog = 16;
        return o;
    }
    void note(const std::string& what) {
        std::lock_guard guard(lock_);
        log_.push_back(what);
    }
    // The request line and the body; the headers are only searched for the length and token.
    static std::optional<std::pair<std::string, std::string>> read(int fd, std::string& headers) {
        timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string data;
        char buffer[4096];
        std::size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        headers = data.substr(0, end);
        std::size_t length = 0;
        for (const char* name : {"Content-Length: ", "content-length: "})
            if (auto at = headers.find(name); at != std::string::npos) length = std::stoul(headers.substr(at + 16));
        std::string body = data.substr(end + 4);
        while (body.size() < length) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            body.append(buffer, static_cast<std::size_t>(n));
        }
        return std::pair{headers.substr(0, headers.find("\r\n")), body};
    }
    void session(int fd) {
        std::string headers;
        const auto request = read(fd, headers);
        if (!request) return;
        const std::string& line = request->first;
        int status = 200;
        std::string body = R"({"ok":true})";
        if (line.find("/api/v2/identity") != std::string::npos) {
            status = 404;  // a server paired by its address
            body = "{}";
        } else if (headers.find("Bearer " + token) == std::string::npos) {
            status = 401;
            body = R"({"error":"Nicht gekoppelt"})";
        } else if (line.rfind("PUT /api/v2/config/network.v1", 0) == 0) {
            note("PUT da");
            std::this_thread::sleep_for(uploadDelay);
            bool fail;
            {
                std::lock_guard guard(lock_);
                fail = failingUploads > 0 && failingUploads-- > 0;
            }
            if (fail) {
                status = 500;
                body = R"({"error":"Server beschäftigt"})";
            }
            note(fail ? "PUT abgelehnt" : "PUT beantwortet");
        } else if (line.rfind("POST /api/v2/action/", 0) == 0) {
            note("POST " + line.substr(20, line.find(' ', 20) - 20));
        }
        const std::string answer = "HTTP/1.1 " + std::to_string(status) +
                                   " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        qvtest::sendAll(fd, answer);
    }

    mutable std::mutex lock_;
    std::vector<std::string> log_;
    qvtest::LoopbackServer server_{[this](int fd, int) { session(fd); }, options()};  // last: stops first
};

class NetworkRestartOrder : public ::testing::Test {
protected:
    qvtest::ClientModeGuard clientMode{true};
    RunLoopMainQueue loop;
    ScopedMainQueue useLoop{loop};
    OrderingServer server;
    RemoteClient& client = RemoteClient::shared();
    const double waitLimit = client.actionWaitLimit;
    const double retryDelay = client.uploadRetryDelay;

    NetworkRestartOrder() {
        UserDefaults::standard().set("server.address", "127.0.0.1:" + std::to_string(server.port()));
        Keychain::removeAll(TokenStore::service());
        TokenStore::write(RemoteClient::account(), server.token);
        client.setLastError(std::nullopt, std::nullopt);
        ClientActionSender::connectClient();
        RemoteSync::setSynced(true);  // uploads leave only after the first synchronisation
    }
    ~NetworkRestartOrder() override {
        client.actionWaitLimit = waitLimit;
        client.uploadRetryDelay = retryDelay;
        client.forgetVerification(RemoteClient::account());
        client.setLastError(std::nullopt, std::nullopt);
        RemoteActionSender::install(nullptr);
        SettingsStore::setUpload(nullptr);
        RemoteSync::resetLoopForTests();
        UserDefaults::standard().remove("server.address");
        Keychain::removeAll(TokenStore::service());
    }

    // Changes the universes on the client's monitor and restarts it, as the settings form does on
    // Return; runs the loop until the client has nothing left to send (bounded).
    void changeUniversesAndRestart() {
        NetworkMonitor net(true);
        NetConfig config = net.config();
        config.sacnUniverses = "1-32, 100";
        net.setConfig(config);
        net.restart();
        const auto settled = [&] {
            const auto log = server.log();
            const bool posted = !log.empty() && log.back().rfind("POST", 0) == 0;
            return client.uploadsInFlight().empty() && (posted || client.lastError.has_value());
        };
        loop.runUntil(settled, std::chrono::seconds(20));
        loop.runUntil([] { return false; }, std::chrono::milliseconds(200));  // nothing else follows
    }
};

TEST_F(NetworkRestartOrder, UploadIsAnsweredBeforeTheRestartArrives) {
    changeUniversesAndRestart();
    EXPECT_EQ(server.log(), (std::vector<std::string>{"PUT da", "PUT beantwortet", "POST net.restart"}));
    EXPECT_FALSE(client.lastError);
}

TEST_F(NetworkRestartOrder, RestartWaitsForAnUploadThatIsSentAgain) {
    server.failingUploads = 1;
    client.uploadRetryDelay = 0.2;
    changeUniversesAndRestart();
    EXPECT_EQ(server.log(), (std::vector<std::string>{"PUT da", "PUT abgelehnt", "PUT da", "PUT beantwortet",
                                                      "POST net.restart"}));
}

TEST_F(NetworkRestartOrder, RestartThatWouldOvertakeTheUploadIsNotSentAndSaysWhy) {
    server.failingUploads = 1;
    client.uploadRetryDelay = 2.0;
    client.actionWaitLimit = 0.8;  // runs out after the refusal, while the upload waits for its second try
    changeUniversesAndRestart();
    EXPECT_EQ(server.log(), (std::vector<std::string>{"PUT da", "PUT abgelehnt", "PUT da", "PUT beantwortet"}))
        << "the restart never reached the server ahead of the configuration";
    EXPECT_EQ(client.lastError,
              std::optional<std::string>("net.restart: Nicht gesendet: Einstellungen sind noch nicht beim Server angekommen"));
}

}  // namespace
}  // namespace qv
