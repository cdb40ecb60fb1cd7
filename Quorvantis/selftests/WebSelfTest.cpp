#include "Quorvantis/selftests/WebSelfTest.h"

#include "Quorvantis/api/WebAPIInput.h"
#include "Quorvantis/web/HTTPServer.h"
#include "core/http/HTTPResponse.h"
#include "platform/SelfTestPrinter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace qv::WebSelfTest {
namespace {

constexpr const char* kNormalRequest = "GET /x HTTP/1.1\r\nHost: localhost\r\n\r\n";

sockaddr_in webSelfTestAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A connected socket with the receive time-out, or -1.
int webSelfTestOpen(std::uint16_t port, std::chrono::milliseconds receive) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    timeval limit{static_cast<time_t>(receive.count() / 1000), static_cast<suseconds_t>((receive.count() % 1000) * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const auto address = webSelfTestAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One receive of at most 4096 bytes after sending the request; "" when nothing came.
std::string webSelfTestRequest(std::uint16_t port, const std::string& text, std::chrono::milliseconds receive) {
    const int fd = webSelfTestOpen(port, receive);
    if (fd < 0) return {};
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::vector<char> buffer(4096, 0);
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    ::close(fd);
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string{};
}

bool webSelfTestBegins(const std::string& answer, const char* prefix) { return answer.rfind(prefix, 0) == 0; }

std::uint16_t webSelfTestPort() {
    for (std::uint16_t port = 18470; port <= 18499; ++port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto address = webSelfTestAddress(port);
        const bool free = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        if (free) return port;
    }
    return 18470;
}

}  // namespace

bool checkServer(SelfTestPrinter& printer, std::uint16_t port, const Timing& timing) {
    struct RequestCheck {
        const char* text;
        const char* request;
        const char* expected;
    };
    const RequestCheck checks[] = {
        {"normale Anfrage", kNormalRequest, "HTTP/1.1 200"},
        {"negative Content-Length → 400 statt Absturz",
         "POST /x HTTP/1.1\r\nHost: localhost\r\nContent-Length: -5\r\n\r\nabc", "HTTP/1.1 400"},
        {"ungültige Content-Length → 400", "POST /x HTTP/1.1\r\nHost: localhost\r\nContent-Length: abc\r\n\r\n",
         "HTTP/1.1 400"},
        {"riesige Content-Length → 413", "POST /x HTTP/1.1\r\nHost: localhost\r\nContent-Length: 999999999\r\n\r\n",
         "HTTP/1.1 413"},
        {"Server läuft danach weiter", kNormalRequest, "HTTP/1.1 200"},
    };
    bool all = true;
    bool answeredBefore = false;
    for (const auto& c : checks) {
        const bool ok = webSelfTestBegins(webSelfTestRequest(port, c.request, timing.receive), c.expected);
        printer.check(ok, c.text);
        all = all && ok;
        answeredBefore = ok;  // the last one: the server still answers right before the flood
    }

    std::vector<int> flood;
    for (int i = 0; i < 80; ++i)
        if (const int fd = webSelfTestOpen(port, timing.receive); fd >= 0) flood.push_back(fd);
    // A refusal only counts from a server that answered just before: silence alone proves nothing.
    bool refused = false;
    const auto settled = std::chrono::steady_clock::now() + timing.floodSettle;
    do {
        std::this_thread::sleep_for(timing.afterFlood);
        refused = !webSelfTestBegins(webSelfTestRequest(port, kNormalRequest, timing.receive), "HTTP/1.1 200");
    } while (!refused && std::chrono::steady_clock::now() < settled);
    const bool floodOK = refused && answeredBefore;
    printer.check(floodOK, "bei 80 halb offenen Verbindungen werden weitere abgewiesen (Grenze 64)");
    all = all && floodOK;

    std::this_thread::sleep_for(timing.lifetime);
    const bool back = webSelfTestBegins(webSelfTestRequest(port, kNormalRequest, timing.receive), "HTTP/1.1 200");
    printer.check(back, "nach 10 s Zeitablauf wieder erreichbar");
    for (int fd : flood) ::close(fd);
    return all && back;
}

bool checkPushRule(SelfTestPrinter& printer) {
    const std::string apple = "https://api.web.push.apple.com/3/device/x";
    bool allowed = true;
    for (const std::string& endpoint : {apple, std::string("https://fcm.googleapis.com/fcm/send/x"),
                                        std::string("https://updates.push.services.mozilla.com/wpush/v2/x")}) {
        if (!WebAPI::allowedPushEndpoint(endpoint)) {
            allowed = false;
            break;
        }
    }
    printer.check(allowed, "Push: Apple/Google/Mozilla erlaubt");
    bool refused = true;
    for (const std::string& endpoint :
         {std::string("https://192.168.0.1/push/x"), std::string("https://api.web.push.apple.com.evil.example/3/device/x"),
          std::string("http://api.web.push.apple.com/3/device/x"), std::string("https://api.web.push.apple.com:8443/3/device/x")}) {
        if (WebAPI::allowedPushEndpoint(endpoint)) {
            refused = false;
            break;
        }
    }
    printer.check(refused, "Push: interne Adressen, fremde Hosts, http und andere Ports abgelehnt");
    return allowed && refused;
}

void run() {
    SelfTestPrinter printer;
    const auto port = webSelfTestPort();
    Timing timing;
    HTTPServer server([](const HTTPRequest&) { return HTTPResponse::json({{"ok", true}}); });
    server.start(port, std::vector<std::string>{"127.0.0.1"},
                 [&printer](const std::string& error) { printer.fail("Start: " + error); });
    std::this_thread::sleep_for(timing.startup);
    const bool http = checkServer(printer, port, timing);
    server.stop();
    const bool push = checkPushRule(printer);
    std::cout << (http && push ? "Web-Sicherheit: ALLES OK" : "Web-Sicherheit: FEHLER") << std::endl;
}

}  // namespace qv::WebSelfTest
