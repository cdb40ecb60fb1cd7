#pragma once
// The real program as a test server ("--test-server PORT") on a free loopback port, started as a
// copy under another name with its own settings and data folder, and a plain HTTP exchange with
// it over a socket.
//
//   TestServerProgram server;                        // started and answering, or a failed ASSERT
//   auto answer = server.ask("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
//   EXPECT_EQ(answer.status, 200);
#include "support/LoopbackConnect.h"
#include "support/LoopbackServer.h"
#include "support/ProgramProcess.h"
#include "support/WaitFor.h"
#include "platform/Base64.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>

namespace qvtest {

struct ProgramAnswer {
    int status = 0;
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
    // The header's value, or "" when it is missing.
    std::string header(const std::string& lowerName) const {
        const auto it = headers.find(lowerName);
        return it == headers.end() ? std::string{} : it->second;
    }
};

class TestServerProgram {
public:
    // `settings` become the copy's settings before it starts.
    // `prepare` runs on the data folder before the start (markers, backups).
    explicit TestServerProgram(const nlohmann::json& settings = nlohmann::json::object(),
                               const std::function<void(const std::filesystem::path&)>& prepare = {})
        : TestServerProgram([settings](std::uint16_t) { return settings; }, prepare) {}
    // Settings that depend on the simulated meter's port (a stored meter list naming the demo meter).
    explicit TestServerProgram(const std::function<nlohmann::json(std::uint16_t meterPort)>& settingsForMeterPort,
                               const std::function<void(const std::filesystem::path&)>& prepare = {}) {
        port_ = freeLoopbackPort();
        // The simulated meter's fixed port would collide between suites running side by side.
        meterPort_ = freeLoopbackPort();
        for (int tries = 0; tries < 10 && meterPort_ == port_; ++tries) meterPort_ = freeLoopbackPort();
        copy_ = std::string(QV_BINARY_DIR) + "/quorvantis-webtest-" + std::to_string(::getpid()) + "-" +
                std::to_string(port_);
        std::error_code ec;
        std::filesystem::remove(copy_, ec);
        std::filesystem::create_hard_link(programPath(), copy_, ec);
        if (ec) std::filesystem::copy_file(programPath(), copy_, ec);
        std::filesystem::permissions(copy_, std::filesystem::perms(0755), ec);
        dataFolder_ = (home_.root() / "testdaten").string();
        std::filesystem::create_directories(dataFolder_);
        if (prepare) prepare(dataFolder_);
        std::ofstream(settingsFile()) << settingsForMeterPort(meterPort_).dump();
        process_ = std::make_unique<ProgramProcess>(
            home_, environment(), std::vector<std::string>{"--test-server", std::to_string(port_)}, copy_);
        started_ = waitUntilServing();
    }
    ~TestServerProgram() {
        process_->terminate(SIGTERM, std::chrono::seconds(5));
        std::error_code ec;
        std::filesystem::remove(copy_, ec);
    }

    // Ends the program and starts it again with the same settings, data folder and port.
    bool restart() {
        process_->terminate(SIGTERM, std::chrono::seconds(5));
        process_ = std::make_unique<ProgramProcess>(
            home_, environment(), std::vector<std::string>{"--test-server", std::to_string(port_)}, copy_);
        started_ = waitUntilServing();
        return started_;
    }

    std::vector<std::string> environment() const {
        return {"DISPLAY=", "WAYLAND_DISPLAY=", "QUORVANTIS_DATA=" + dataFolder_,
                "QUORVANTIS_SIM_METER_PORT=" + std::to_string(meterPort_)};
    }

    // Started: it answers, and its start lines (address, pairing code) have been read from its output,
    // which may arrive after the first answer.
    bool waitUntilServing() {
        return waitFor(
            [this] {
                return process_->output().find("Kopplungscode") != std::string::npos &&
                       ask("GET /sw.js HTTP/1.1\r\nHost: localhost\r\n\r\n").status == 200;
            },
            std::chrono::seconds(30));
    }
    bool started() const { return started_; }
    std::uint16_t port() const { return port_; }
    std::uint16_t meterPort() const { return meterPort_; }
    const std::string& dataFolder() const { return dataFolder_; }
    // Its home: settings, keychain ("keychain" below the root) and the log of its output.
    const ProgramHome& home() const { return home_; }
    std::string output() const { return process_->output(); }
    std::filesystem::path settingsFile() const {
        return home_.configFolder() / (std::filesystem::path(copy_).filename().string() + ".json");
    }
    std::optional<nlohmann::json> settings() const {
        std::ifstream in(settingsFile());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        return parsed;
    }

    // Sends the raw request from `source` (a loopback address) and reads the answer to its end.
    ProgramAnswer ask(const std::string& request, const char* source = "127.0.0.1") const {
        ProgramAnswer answer;
        const std::string bytes = exchangeFrom(source, port_, request, std::chrono::seconds(20));
        const auto headEnd = bytes.find("\r\n\r\n");
        if (bytes.size() < 12 || headEnd == std::string::npos) return answer;
        answer.status = std::atoi(bytes.c_str() + 9);
        answer.body = bytes.substr(headEnd + 4);
        std::size_t line = bytes.find("\r\n") + 2;
        while (line < headEnd) {
            const auto end = bytes.find("\r\n", line);
            const std::string text = bytes.substr(line, end - line);
            const auto colon = text.find(':');
            std::string name = text.substr(0, colon);
            for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            answer.headers[name] = text.substr(text.find_first_not_of(' ', colon + 1));
            line = end + 2;
        }
        return answer;
    }

    ProgramAnswer get(const std::string& target, const std::string& host = "localhost") const {
        return ask("GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    }
    ProgramAnswer post(const std::string& target, const std::string& body, const std::string& extraHeaders = {},
                       const char* source = "127.0.0.1") const {
        return ask("POST " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" +
                       extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                   source);
    }

    // Settings with a "web.v1" record in stored form.
    static nlohmann::json webSettings(const nlohmann::json& record) {
        const std::string text = record.dump();
        return {{"web.v1", {{"$data", qv::base64Encode(text)}}}};
    }

private:
    static std::uint16_t freeLoopbackPort() {
        const auto port = qvtest::freeLoopbackPort();
        return port == 8470 ? freeLoopbackPort() : port;
    }

    ProgramHome home_;
    std::uint16_t port_ = 0;
    std::uint16_t meterPort_ = 0;
    std::string copy_;
    std::string dataFolder_;
    std::unique_ptr<ProgramProcess> process_;
    bool started_ = false;
};

}  // namespace qvtest
