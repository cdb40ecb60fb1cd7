// The Modbus TCP server's handling of what a client sends on one connection: the input is the
// byte stream of the connection, sent in one piece and followed by the client's end of sending.
// Every complete request gets exactly one answer frame that echoes its header and function.

#include "FuzzSupport.h"
#include "core/modbus/ModbusFrame.h"
#include "core/modbus/ModbusTCPServer.h"
#include "modbus/StubMeter.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    auto stream = [](std::initializer_list<std::array<std::uint8_t, 12>> frames) {
        Bytes out;
        for (const auto& frame : frames) out.insert(out.end(), frame.begin(), frame.end());
        return out;
    };
    return {stream({ModbusFrame::tcpRequest(1, 1, 3, 19000, 2)}),
            stream({ModbusFrame::tcpRequest(2, 1, 4, 0, 125), ModbusFrame::tcpRequest(3, 1, 6, 100, 7)}),
            stream({ModbusFrame::tcpRequest(4, 1, 3, 0xFF02, 1), ModbusFrame::tcpRequest(5, 1, 16, 0, 1)}),
            stream({ModbusFrame::tcpRequest(6, 1, 3, 0, 0)})};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

std::uint16_t serverPort() {
    static ModbusTCPServer* server = [] {
        auto* s = new ModbusTCPServer(0, std::make_shared<qv::fuzz::StubMeter>(), 5);
        s->run();
        return s;
    }();
    return server->port();
}

// A signal (libFuzzer's time-out watch uses SIGALRM) can interrupt a connect that waits while the
// server's accept queue is full; the kernel then completes the connection on its own, so wait for
// it instead of counting the interruption as the server's failure.
bool connectTo(int fd, const sockaddr_in& address) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, 10000);
    } while (ready < 0 && errno == EINTR);
    if (ready != 1) {
        if (ready == 0) errno = ETIMEDOUT;
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    errno = error;
    return error == 0;
}

// Sends the input, ends sending and collects everything the server answers until it closes.
// Reading goes on while sending, so long answers never stall the exchange.
// `reset` tells that the server closed with input unread, which may cost answers on the way.
qv::fuzz::Bytes exchange(std::span<const std::uint8_t> input, bool& reset) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    require(fd >= 0, "Modbus-Server: Socket");
    // Thousands of short connections a second leave their pairs of ports waiting after the close;
    // taking the next loopback source address each time keeps the runs from using up the ports.
    static std::uint32_t nextSource = 0;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(0x7F000001u + (nextSource++ % 0xFFFF00u));
    require(::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0, "Modbus-Server: Quelladresse");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!connectTo(fd, address)) {
        static std::string why;
        why = std::string("Modbus-Server: Verbindung (") + std::strerror(errno) + ")";
        qv::fuzz::fail(why.c_str());
    }
    qv::fuzz::Bytes answer;
    std::size_t sent = 0;
    bool sending = true;
    for (;;) {
        if (sending && sent == input.size()) {
            ::shutdown(fd, SHUT_WR);
            sending = false;
        }
        pollfd p{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        const int ready = ::poll(&p, 1, 10000);
        if (ready < 0 && errno == EINTR) continue;  // libFuzzer's time-out watch uses SIGALRM
        require(ready == 1, "Modbus-Server: schließt die Verbindung nach dem Ende der Anfragen");
        if (p.revents & POLLOUT) {
            const ssize_t n = ::send(fd, input.data() + sent, input.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {  // the server closed early
                sending = false;
                reset = true;
            }
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR) reset = true;
            if (n == 0 || reset) break;
            if (n > 0) answer.insert(answer.end(), buffer, buffer + n);
        }
    }
    ::close(fd);
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    bool reset = false;
    const auto answer = exchange(input, reset);

    // Walk the requests as the protocol frames them and match each with its answer.
    std::size_t in = 0;
    std::size_t out = 0;
    while (in + 7 <= input.size()) {
        const std::size_t length = (input[in + 4] << 8) | input[in + 5];
        if (length < 2 || in + 6 + length > input.size()) break;
        const auto request = input.subspan(in, 6 + length);
        in += 6 + length;

        if (reset && out == answer.size()) break;
        require(out + 8 <= answer.size(), "Modbus-Server: eine Antwort je vollständiger Anfrage");
        const auto frame = std::span<const std::uint8_t>(answer).subspan(out);
        const std::size_t answerLength = (frame[4] << 8) | frame[5];
        require(answerLength >= 2 && out + 6 + answerLength <= answer.size(), "Modbus-Server: Länge der Antwort");
        require(frame[0] == request[0] && frame[1] == request[1] && frame[2] == 0 && frame[3] == 0 &&
                    frame[6] == request[6],
                "Modbus-Server: Kopf der Antwort");
        const std::uint8_t function = request[7];
        if (frame[7] == function && (function == 3 || function == 4)) {
            const unsigned count = (request[10] << 8) | request[11];
            require(frame[8] == 2 * count && answerLength == 3 + 2 * count, "Modbus-Server: Byteanzahl");
        } else if (frame[7] == function && function == 6) {
            require(answerLength == 6 && std::equal(frame.begin() + 7, frame.begin() + 12, request.begin() + 7),
                    "Modbus-Server: Schreiben wird bestätigt");
        } else {
            require(frame[7] == (function | 0x80) && answerLength == 3, "Modbus-Server: Exception-Antwort");
        }
        out += 6 + answerLength;
    }
    require(out == answer.size(), "Modbus-Server: keine Antwort ohne Anfrage");
    return 0;
}
