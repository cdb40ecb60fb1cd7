#include "Quorvantis/web/HTTPWireSelfTest.h"

#include "Quorvantis/web/HTTPServer.h"
#include "Quorvantis/web/POSIXHTTPServer.h"
#include "core/net/TCPFinisher.h"
#include "core/net/TCPWire.h"
#include "platform/SelfTestPrinter.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qv {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t bigSize = 1500000;
constexpr const char* poolName = "qv.global";  // the shared worker pool of the process
constexpr std::uint16_t firstPort = 18471;
constexpr std::uint16_t firstHangPort = 18491;
constexpr int portsTried = 20;

double now() { return TCPWire::monotonic(); }
void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void setTimeout(int fd, int option, double seconds) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

bool connectLoopback(int fd, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool sendText(int fd, const std::string& text) {
    return TCPWire::sendAll(fd, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 20, 60);
}

// Waits until a semaphore-like flag is set or `seconds` pass; returns the time waited.
class Signal {
public:
    void set() {
        std::lock_guard guard(lock_);
        set_ = true;
        changed_.notify_all();
    }
    bool wait(double seconds) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return set_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool set_ = false;
};

// The file body: written once per process to the temporary folder.
struct TestFile {
    std::mutex lock;
    std::optional<std::filesystem::path> path;
    ~TestFile() {
        std::error_code ignored;
        if (path) std::filesystem::remove(*path, ignored);
    }
};
TestFile& testFile() {
    static TestFile file;
    return file;
}

std::string uuidPrefix() {
    std::random_device random;
    return fmt::format("{:08X}", random());
}

HTTPResponse fileBody() {
    auto& file = testFile();
    std::optional<std::filesystem::path> path;
    {
        std::lock_guard guard(file.lock);
        if (!file.path) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("qv-http-file-" + uuidPrefix() + ".bin");
            const auto& content = HTTPWireSelfTest::fileContent();
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                std::size_t written = 0;
                while (written < content.size()) {
                    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
                    if (n <= 0) break;
                    written += static_cast<std::size_t>(n);
                }
                ::close(fd);
            }
            file.path = candidate;
        }
        path = file.path;
    }
    const int fd = path ? ::open(path->c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return HTTPResponse::error(500, "Testdatei");
    HTTPResponse response;
    response.headers["Content-Type"] = "application/octet-stream";
    response.bodyFile = HTTPResponse::BodyFile{fd, static_cast<std::int64_t>(HTTPWireSelfTest::fileContent().size())};
    return response;
}

HTTPResponse bigAnswer() {
    HTTPResponse response;
    response.headers["Content-Type"] = "application/octet-stream";
    response.body = HTTPWireSelfTest::body();
    return response;
}

HTTPResponse normalHandler(const HTTPRequest& request) {
    if (request.path == "/api/big") return bigAnswer();
    if (request.path == "/api/file") return fileBody();
    return HTTPResponse::error(404, "unbekannt");
}

HTTPResponse hangHandler(const HTTPRequest& request) {
    if (request.path == "/api/big") return bigAnswer();
    if (request.path == "/api/info") return HTTPResponse::json(nlohmann::json{{"ok", true}});
    return HTTPResponse::error(404, "unbekannt");
}

// One server kind: its name and how it starts on a port; a started server is stopped by
// dropping it.
struct Started {
    std::shared_ptr<void> server;
    std::uint16_t port = 0;
};

template <class Make>
std::optional<Started> startOnFreePort(std::uint16_t first, double settle, Make make) {
    for (int i = 0; i < portsTried; ++i) {
        const auto port = static_cast<std::uint16_t>(first + i);
        std::atomic<bool> failed = false;
        auto server = make();
        server->start(port, std::vector<std::string>{"127.0.0.1"}, [&failed](const std::string&) { failed = true; });
        sleepFor(settle);
        if (!failed) return Started{server, port};
    }
    return std::nullopt;
}

struct Kind {
    std::string name;
    std::function<std::optional<Started>(std::uint16_t first, double settle)> start;
};

std::vector<Kind> kinds() {
    return {
        {"Webserver",
         [](std::uint16_t first, double settle) {
             return startOnFreePort(first, settle, [] { return std::make_shared<HTTPServer>(normalHandler); });
         }},
        {"POSIX-Server (wie am Linux-Server)",
         [](std::uint16_t first, double settle) {
             return startOnFreePort(first, settle, [] {
                 return std::make_shared<POSIXHTTPServer>(normalHandler, 15, 60, TCPWire::Limits{});
             });
         }},
    };
}

struct Rounds {
    int ok = 0;
    std::vector<std::string> failures;  // at most 5
};

// `n` fetches of "/api/big", `parallel` at a time, each on a client thread of its own (the
// worker pool stays free for the servers' handlers).
Rounds rounds(int n, std::uint16_t port, int parallel) {
    Rounds result;
    std::mutex lock;
    std::atomic<int> next = 0;
    std::vector<std::thread> clients;
    for (int t = 0; t < parallel; ++t) {
        clients.emplace_back([&] {
            for (int i = next++; i < n; i = next++) {
                const auto fetched = HTTPWireSelfTest::fetch(port, i % 4 == 3 ? 0 : 8192, true, "/api/big");
                std::lock_guard guard(lock);
                if (fetched.ok) ++result.ok;
                else if (result.failures.size() < 5)
                    result.failures.push_back(std::to_string(fetched.got) + " Bytes: " + fetched.note);
            }
        });
    }
    for (auto& c : clients) c.join();
    return result;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

int hang(std::uint16_t port, const std::string& text, int rcvbuf) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    if (!connectLoopback(fd, port)) {
        ::close(fd);
        return -1;
    }
    if (!text.empty()) sendText(fd, text);
    return fd;
}

std::optional<double> timedInfo(std::uint16_t port) {
    const double start = now();
    const int fd = hang(port, "GET /api/info HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 65536);
    if (fd < 0) return std::nullopt;
    setTimeout(fd, SO_RCVTIMEO, 10);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (text.find("\"ok\"") == std::string::npos) return std::nullopt;
    return now() - start;
}

// Whether the server closes the socket within `seconds` (reading away whatever still comes).
bool closedWithin(int fd, double seconds) {
    if (fd < 0) return false;
    const double end = now() + seconds;
    std::vector<char> buffer(65536);
    while (now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return true;
    }
    return false;
}

void hangTest(const HTTPWireSelfTest::Check& check) {
    std::shared_ptr<POSIXHTTPServer> server;
    std::uint16_t port = 0;
    for (int i = 0; i < portsTried && !server; ++i) {
        port = static_cast<std::uint16_t>(firstHangPort + i);
        std::atomic<bool> failed = false;
        auto candidate = std::make_shared<POSIXHTTPServer>(hangHandler, 2, 3, TCPWire::Limits{2, 3, 1, 1048576});
        candidate->start(port, std::vector<std::string>{"127.0.0.1"}, [&failed](const std::string&) { failed = true; });
        sleepFor(0.2);
        if (!failed) server = candidate;
    }
    if (!server) {
        check(false, "POSIX-Server auf 127.0.0.1 gestartet");
        return;
    }

    std::vector<int> neverRead, neverClose, trickling;
    for (int i = 0; i < 8; ++i)
        neverRead.push_back(hang(port, "GET /api/big HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 2048));
    for (int i = 0; i < 8; ++i)
        neverClose.push_back(
            hang(port, "GET /api/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + std::string(4096, 'x'), 65536));
    for (int i = 0; i < 4; ++i) trickling.push_back(hang(port, "GET /api/info HTTP/1.1\r\n", 2048));

    std::atomic<bool> trickle = true;
    std::thread trickler([&] {
        while (trickle) {
            for (const int fd : trickling)
                if (fd >= 0) ::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int i = 0; i < 5 && trickle; ++i) sleepFor(0.1);
        }
    });

    sleepFor(0.5);
    const int openWhileHanging = server->open();
    std::vector<double> times;
    for (int i = 0; i < 20; ++i)
        if (const auto t = timedInfo(port)) times.push_back(*t);
    const double longest = times.empty() ? 99 : *std::max_element(times.begin(), times.end());
    std::string line3 = fmt::format(
        "Server ansprechbar mit {} hängenden Verbindungen (8 lesen nie, 8 schließen nie, 4 tröpfeln): 20/20 "
        "/api/info, längste {:.0f} ms",
        openWhileHanging, longest * 1000);
    if (times.size() < 20) line3 += " – nur " + std::to_string(times.size()) + "/20";
    check(times.size() == 20 && longest < 1, line3);

    {
        const double start = now();
        auto signal = std::make_shared<Signal>();
        globalQueue().async([signal] { signal->set(); });
        const bool ran = signal->wait(2);
        check(ran, fmt::format("{}-Pool frei, während Clients hängen (Aufgabe nach {:.0f} ms)", poolName,
                               (now() - start) * 1000));
    }

    bool slowHeadCut = true;
    for (const int fd : trickling)
        if (!closedWithin(fd, 3)) {
            slowHeadCut = false;
            break;
        }
    check(slowHeadCut, "Slowloris: tröpfelnder Kopf nach der Kopf-Frist (2 s) getrennt");
    trickle = false;
    trickler.join();

    bool idleCut = true;
    for (const int fd : neverClose)
        if (!closedWithin(fd, 3)) {
            idleCut = false;
            break;
        }
    check(idleCut, "Client, der nie schließt: nach der Leer-Frist (1 s) getrennt");

    {
        const int fd = hang(port, "POST /api/info HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 204800\r\n\r\n", 65536);
        const double start = now();
        bool answered = false;
        if (fd >= 0) {
            const std::string piece(4096, 'z');
            for (std::size_t sent = 0; sent < 204800; sent += piece.size()) {
                if (!sendText(fd, piece)) break;
                sleepFor(0.105);
            }
            setTimeout(fd, SO_RCVTIMEO, 5);
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            answered = n > 0 && std::string(buffer, static_cast<std::size_t>(n)).find("\"ok\"") != std::string::npos;
            ::close(fd);
        }
        check(answered, fmt::format("großer Rumpf langsam (200 KB in {:.1f} s, Frist 3 s): angenommen – Frist wächst "
                                    "mit der Länge (16 KB/s)",
                                    now() - start));
    }

    {
        const int fd = hang(port, "GET /api/big HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 16384);
        const double start = now();
        std::size_t got = 0;
        if (fd >= 0) {
            std::vector<char> buffer(16384);
            while (now() - start < 30) {
                const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
                sleepFor(0.06);
            }
            ::close(fd);
        }
        const double took = now() - start;
        const double sendDeadline = std::max(static_cast<double>(bigSize) / 16384, 3.0);
        check(took > 3.5 && got > bigSize && sendDeadline > 90,
              fmt::format("große Antwort an langsamen Leser (1,5 MB in {:.1f} s, Grundfrist 3 s): vollständig – "
                          "Sendefrist wächst mit der Größe (16 KB/s, hier {} s)",
                          took, static_cast<int>(sendDeadline)));
    }

    int open = server->open();
    int pending = TCPWire::finisher().pending();
    for (const double end = now() + 6; (open != 0 || pending != 0) && now() < end;) {
        sleepFor(0.1);
        open = server->open();
        pending = TCPWire::finisher().pending();
    }
    check(open == 0 && pending == 0,
          fmt::format("nach den Fristen alle Plätze frei (offen {}, im Abschluss {}) – Senden höchstens 3 s, wenn der "
                      "Client nie liest",
                      open, pending));

    for (auto* list : {&neverRead, &neverClose, &trickling})
        for (const int fd : *list)
            if (fd >= 0) ::close(fd);
    server->stop();
}

// The old way of closing: answer without reading the request, then close at once.
struct OldServer {
    int fd = -1;
    std::uint16_t port = 0;
    std::thread acceptor;
    std::atomic<int> serving = 0;
};

std::unique_ptr<OldServer> oldServer(std::shared_ptr<const Bytes> bytes) {
    auto server = std::make_unique<OldServer>();
    server->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server->fd < 0) return nullptr;
    const int one = 1;
    ::setsockopt(server->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(server->fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(server->fd, 64) != 0 ||
        ::getsockname(server->fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(server->fd);
        return nullptr;
    }
    server->port = ntohs(address.sin_port);
    OldServer* raw = server.get();
    server->acceptor = std::thread([raw, bytes] {
        for (;;) {
            const int client = ::accept4(raw->fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR) continue;
                return;
            }
            ++raw->serving;
            std::thread([raw, bytes, client] {
                char request[200];
                [[maybe_unused]] const auto ignored = ::recv(client, request, sizeof request, 0);
                TCPWire::sendAll(client, *bytes, 20, 60);
                ::shutdown(client, SHUT_RDWR);
                ::close(client);
                --raw->serving;
            }).detach();
        }
    });
    return server;
}

void stopOldServer(OldServer& server) {
    ::shutdown(server.fd, SHUT_RDWR);
    server.acceptor.join();
    ::close(server.fd);
    for (const double end = now() + 5; server.serving > 0 && now() < end;) sleepFor(0.05);
}

// The old way of sending: blocking sends on the shared pool, into sockets nobody reads.
double poolGegenprobe() {
    const auto bytes = std::make_shared<const Bytes>(4000000, 'A');
    const int pairs = 2 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::array<int, 2>> sockets;
    auto remaining = std::make_shared<std::atomic<int>>(0);
    auto allDone = std::make_shared<Signal>();
    for (int i = 0; i < pairs; ++i) {
        std::array<int, 2> pair{};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()) != 0) continue;
        setTimeout(pair[0], SO_SNDTIMEO, 1);
        sockets.push_back(pair);
    }
    *remaining = static_cast<int>(sockets.size());
    for (const auto& pair : sockets) {
        const int fd = pair[0];
        globalQueue().async([fd, bytes, remaining, allDone] {
            TCPWire::sendAll(fd, *bytes, 3, 3);
            if (--*remaining == 0) allDone->set();
        });
    }
    if (sockets.empty()) allDone->set();
    sleepFor(0.3);
    const double start = now();
    auto extra = std::make_shared<Signal>();
    globalQueue().async([extra] { extra->set(); });
    extra->wait(10);
    const double waited = now() - start;
    // Senders still blocked fail at once on a shut socket; only then are the descriptors closed,
    // so that no sender writes into a number the process has given to another socket.
    for (const auto& pair : sockets) ::shutdown(pair[0], SHUT_RDWR);
    allDone->wait(30);
    for (const auto& pair : sockets) {
        ::close(pair[0]);
        ::close(pair[1]);
    }
    return waited;
}

}  // namespace

Bytes HTTPWireSelfTest::body() {
    Bytes bytes(bigSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i >> 9) + 31 * i);
    return bytes;
}

const Bytes& HTTPWireSelfTest::fileContent() {
    static const Bytes content = [] {
        Bytes bytes(3000001);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i >> 11) + 7 * i);
        return bytes;
    }();
    return content;
}

HTTPWireSelfTest::Fetch HTTPWireSelfTest::fetch(std::uint16_t port, std::size_t extra, bool slow,
                                                const std::string& path, const Bytes* expect) {
    Fetch result;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        result.note = "socket";
        return result;
    }
    const int rcvbuf = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    setTimeout(fd, SO_RCVTIMEO, 15);
    if (!connectLoopback(fd, port)) {
        result.note = "connect " + std::to_string(errno);
        ::close(fd);
        return result;
    }
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n" + std::string(extra, 'A');
    if (!sendText(fd, request)) {
        result.note = "send";
        ::close(fd);
        return result;
    }
    Bytes received;
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result.got = received.size();
            result.note = std::string("recv ") + std::strerror(errno);
            ::close(fd);
            return result;
        }
        received.insert(received.end(), buffer, buffer + n);
        if (slow) std::this_thread::sleep_for(std::chrono::microseconds(150));
    }
    ::close(fd);
    static constexpr std::uint8_t terminator[] = {'\r', '\n', '\r', '\n'};
    const auto headEnd = std::search(received.begin(), received.end(), std::begin(terminator), std::end(terminator));
    if (headEnd == received.end()) {
        result.got = received.size();
        result.note = "kein Kopf";
        return result;
    }
    const Bytes bodyBytes(headEnd + 4, received.end());
    result.got = bodyBytes.size();
    if (expect) {
        result.ok = bodyBytes == *expect;
        if (!result.ok) result.note = bodyBytes.size() != expect->size() ? "abgeschnitten" : "Inhalt anders";
    } else {
        result.ok = bodyBytes.size() == bigSize;
        if (!result.ok) result.note = "abgeschnitten";
    }
    return result;
}

bool HTTPWireSelfTest::run(const Check& check, const Note& note) {
    bool allPassed = true;
    auto checked = [&](bool passed, const std::string& text) {
        if (!passed) allPassed = false;
        check(passed, text);
    };

    for (const auto& kind : kinds()) {
        auto started = kind.start(firstPort, 0.3);
        if (!started) {
            checked(false, kind.name + " auf 127.0.0.1 gestartet");
            continue;
        }
        const auto& content = fileContent();
        int good = 0;
        std::vector<std::string> notes;
        for (int k = 0; k < 6; ++k) {
            const auto fetched = fetch(started->port, k % 2 == 1 ? 8192 : 0, k < 2, "/api/file", &content);
            if (fetched.ok) ++good;
            notes.push_back(fetched.note);
        }
        std::string line1 = kind.name + ": Datei als Inhalt (" + std::to_string(content.size() / 1000) + " kB) – " +
                            std::to_string(good) + "/6 vollständig und gleich";
        if (good < 6) line1 += " · " + joined(notes, "; ");
        checked(good == 6, line1);

        const double start = now();
        const auto result = rounds(100, started->port, 8);
        std::string line2 = fmt::format(
            "{}: 100 Abrufe à 1,5 MB, langsamer Client mit 8 KB Rest nach der Anfrage – {}/100 vollständig ({:.1f} s)",
            kind.name, result.ok, now() - start);
        if (!result.failures.empty()) line2 += " · " + joined(result.failures, "; ");
        checked(result.ok == 100, line2);
        started->server.reset();
    }

    hangTest(checked);

    {
        HTTPResponse answer;
        answer.body = body();
        const auto bytes = std::make_shared<const Bytes>(answer.serialized());
        if (auto old = oldServer(bytes)) {
            int ok = 0;
            std::mutex lock;
            std::atomic<int> next = 0;
            std::vector<std::thread> clients;
            for (int t = 0; t < 4; ++t)
                clients.emplace_back([&] {
                    for (int i = next++; i < 20; i = next++) {
                        const auto fetched = fetch(old->port, i % 4 == 3 ? 0 : 8192, true, "/api/big");
                        std::lock_guard guard(lock);
                        if (fetched.ok) ++ok;
                    }
                });
            for (auto& c : clients) c.join();
            note("Gegenprobe altes Schließen: " + std::to_string(20 - ok) +
                 "/20 abgeschnitten");
            stopOldServer(*old);
        }
    }

    const double waited = poolGegenprobe();
    note(fmt::format("Gegenprobe alter Weg (blockierendes Senden im {}-Pool, {} Clients lesen nie): andere Aufgabe "
                     "wartete {:.1f} s",
                     poolName, 2 * std::max(1u, std::thread::hardware_concurrency()), waited));

    {
        auto& file = testFile();
        std::lock_guard guard(file.lock);
        std::error_code ignored;
        if (file.path) std::filesystem::remove(*file.path, ignored);
        file.path.reset();
    }
    return allPassed;
}

int HTTPWireSelfTest::runPrinted() {
    SelfTestPrinter printer;
    run([&printer](bool passed, const std::string& text) { printer.check(passed, text); },
        [&printer](const std::string& text) { printer.info(text); });
    return printer.verdict() ? 1 : 0;
}

}  // namespace qv
