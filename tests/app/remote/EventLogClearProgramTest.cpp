// The running program as a server, seen from a paired client: its network event log file holds
// events from an earlier run; the client's "net.clearEvents" empties the file, and events logged
// afterwards start it anew.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>

#include "Quorvantis/remote/RemoteServer.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVSignedRequest.h"
#include "core/identity/TrustText.h"
#include "platform/Base64.h"
#include "platform/Clock.h"
#include "support/LoopbackConnect.h"
#include "support/LoopbackServer.h"
#include "support/ProgramProcess.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string code = "482915";

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A paired client of its own: a device key, the token once paired, signed writes.
class PairedClient {
public:
    explicit PairedClient(std::uint16_t port) : port_(port) {}

    // The status and body of the answer.
    std::pair<int, std::string> post(const std::string& target, const std::string& body) const {
        std::string head = "POST " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n";
        const std::optional<std::string> bearer = token_.empty() ? std::nullopt : std::optional(token_);
        if (bearer) head += "Authorization: Bearer " + token_ + "\r\n";
        const auto headers = qv::QVSignedRequest::headers("POST", target, qv::textBytes(body), bearer, key_, qv::clock().now());
        for (const auto& [name, value] : *headers) head += name + ": " + value + "\r\n";
        const std::string raw = qvtest::exchangeFrom(
            "127.0.0.1", port_, head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, 20s);
        const auto end = raw.find("\r\n\r\n");
        if (raw.size() < 12 || end == std::string::npos) return {0, raw};
        return {std::atoi(raw.c_str() + 9), raw.substr(end + 4)};
    }
    bool pair() {
        const auto [status, body] = post("/api/v2/pair", json{{"code", code}, {"name", "Testpult"}}.dump());
        const auto reply = json::parse(body, nullptr, false);
        if (status != 200 || !reply.is_object() || !reply.contains("token")) return false;
        token_ = reply["token"].get<std::string>();
        return true;
    }

private:
    std::uint16_t port_;
    qv::TrustBytes key_ = qv::Ed25519::newPrivateKey();
    std::string token_;
};

TEST(EventLogClearProgram, ClientsClearEventsEmptiesTheServersLogFile) {
    qvtest::ProgramHome home;
    const auto port = qvtest::freeLoopbackPort();
    ASSERT_NE(port, 0);
    const std::string web = json{{"enabled", true}, {"port", port}, {"allowLAN", false}}.dump();
    home.writeSettings({{"web.v1", {{"$data", qv::base64Encode(web)}}}});
    const fs::path folder = home.root() / "data" / "Quorvantis";
    fs::create_directories(folder);
    const fs::path log = folder / "Netzwerk-Protokoll.jsonl";
    std::ofstream(log, std::ios::binary)
        << R"({"id":"0B4C7B2E-6A55-4F0B-9C57-2D1E8A9F0C11","date":787000000,"level":"warning","text":"Switch Bühne weg","source":"Netzwerk"})"
        << "\n"
        << R"({"id":"1C5D8C3F-7B66-4A1C-8D68-3E2F9B0A1D22","date":787000001,"level":"alarm","text":"Pult offline","source":"Netzwerk"})"
        << "\n";
    // A pairing code as the server's own settings would hold it, so that the test can pair.
    std::ofstream(folder / qv::RemoteServer::codeFileName)
        << json{{"hash", qv::RemoteServer::hash(code)},
                {"expires", std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() + 600}}
               .dump();

    qvtest::ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const std::string serving = "Web-App: http://127.0.0.1:" + std::to_string(port) + "/\n";
    ASSERT_TRUE(qvtest::waitFor([&] { return program.output().find(serving) != std::string::npos; }, 30s))
        << program.output();
    ASSERT_TRUE(qvtest::waitFor([&] { return bytesOf(log).find("Pult offline") != std::string::npos; }, 20s))
        << "the earlier events are taken over: " << bytesOf(log);

    PairedClient client(port);
    ASSERT_TRUE(client.pair()) << program.output();
    const auto [status, body] = client.post("/api/v2/action/net.clearEvents", "{}");
    EXPECT_EQ(status, 200) << body;
    EXPECT_TRUE(qvtest::waitFor([&] { return fs::exists(log) && fs::file_size(log) == 0; }, 10s))
        << "the log file is emptied: " << bytesOf(log);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << "no temporary file stays behind";

    // The cleared events do not come back when the program ends.
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();
    const std::string after = bytesOf(log);
    EXPECT_EQ(after.find("Pult offline"), std::string::npos) << after;
}

}  // namespace
