// What the program says about its web server from outside: a port that another program holds is
// named on stderr at the start, in the words of the settings page, and the web server's errors are
// part of the info answer.
#include "app/web/TestServerProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Quorvantis/web/WebServer.h"
#include "platform/Base64.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvtest {
namespace {

using namespace std::chrono_literals;

// A socket listening on 127.0.0.1 at a port of the system's choice, as another program would hold it.
struct TakenPort {
    TakenPort() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0)
            port = boundPort(fd);
    }
    ~TakenPort() { ::close(fd); }
    int fd = -1;
    std::uint16_t port = 0;
};

TEST(WebErrorsProgram, AWebPortThatIsTakenIsNamedOnStderrAtTheStart) {
    TakenPort taken;
    ASSERT_NE(taken.port, 0);
    ProgramHome home;
    const std::string web = nlohmann::json{{"enabled", true}, {"port", taken.port}, {"allowLAN", false}}.dump();
    home.writeSettings({{"web.v1", {{"$data", qv::base64Encode(web)}}}});
    ProgramProcess program(home, {"DISPLAY=", "WAYLAND_DISPLAY="});
    const std::string line = "127.0.0.1:" + std::to_string(taken.port) + " – Port bereits belegt\n";
    EXPECT_TRUE(waitFor([&] { return program.output().find(line) != std::string::npos; }, 30s)) << program.output();
    EXPECT_TRUE(waitFor([&] { return program.output().find("ohne Bildschirm") != std::string::npos; }, 30s))
        << program.output();
    EXPECT_EQ(program.terminate(SIGTERM, 10s), std::optional<int>(0)) << program.output();
}

TEST(WebErrorsProgram, TheInfoAnswerListsTheWebServersErrors) {
    struct Case {
        const char* name;
        nlohmann::json web;
        nlohmann::json errors;
    };
    const Case cases[] = {
        {"reachable in the local network", {{"enabled", true}, {"allowLAN", true}}, nlohmann::json::array()},
        // Without a Tailscale connection (none on a test machine) only this computer reaches it.
        {"Tailscale only", {{"enabled", true}, {"allowLAN", false}}, {qv::WebServer::tailscaleWarning}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestServerProgram server(TestServerProgram::webSettings(c.web));
        ASSERT_TRUE(server.started()) << server.output();
        const auto info = nlohmann::json::parse(server.get("/api/info").body, nullptr, false);
        EXPECT_EQ(info.value("errors", nlohmann::json()), c.errors) << info;
    }
}

}  // namespace
}  // namespace qvtest
