// The Modbus TCP client's reading of a meter's answer: the input is what the meter sends back
// before it closes, and the request it answers (see ClientInput). Also the answer decoder the TCP
// client shares. A read that succeeds returns exactly the words asked for.

#include "FuzzSupport.h"
#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusFrame.h"
#include "core/modbus/ModbusTCPClient.h"
#include "modbus/ClientInput.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::fuzz {
namespace {

// The MBAP header of the client's first transaction (id 1) and unit 1 before the data unit.
Bytes seed(std::uint8_t function, std::uint8_t count, bool write, const Bytes& pdu) {
    Bytes answer{0, 1, 0, 0, 0, static_cast<std::uint8_t>(pdu.size() + 1), 1};
    answer.insert(answer.end(), pdu.begin(), pdu.end());
    return ClientInput::seed(function, count, write, answer);
}

}  // namespace

std::vector<Bytes> seeds() {
    return {seed(3, 2, false, {3, 4, 0x43, 0x66, 0x80, 0x00}), seed(4, 1, false, {4, 2, 0, 7}),
            seed(3, 1, false, {0x83, 2}), seed(3, 1, true, {6, 0, 100, 0, 0}), seed(3, 1, true, {0x86, 4})};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

// A listening socket on loopback that plays the meter.
int listener(std::uint16_t& port) {
    static int fd = -1;
    static std::uint16_t bound = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        require(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0,
                "Modbus-TCP-Client: Gegenstelle");
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        bound = ntohs(address.sin_port);
    }
    port = bound;
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [function, count, write, answer] = qv::fuzz::ClientInput::from(data, size);

    // The shared decoder, on the answer's data unit alone.
    try {
        const auto words = ModbusFrame::readAnswerWords(answer, function, count);
        require(words.size() == count, "Modbus: so viele Wörter wie erfragt");
    } catch (const ModbusError&) {
    }

    // The client against a meter that sends the answer and closes; connect() returns once the
    // connection is queued, so one thread plays both sides.
    std::uint16_t port = 0;
    const int meter = listener(port);
    ModbusTCPClient client("127.0.0.1", port, 1, 5.0);
    client.connect();
    const int peer = ::accept4(meter, nullptr, nullptr, SOCK_CLOEXEC);
    require(peer >= 0, "Modbus-TCP-Client: Verbindung");
    for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(peer, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        require(n > 0, "Modbus-TCP-Client: Antwort senden");
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(peer, SHUT_WR);
    try {
        if (write) {
            client.writeSingleRegister(100, 0);
        } else {
            const auto words = client.readRegisters(function, 0, count);
            require(words.size() == count, "Modbus-TCP-Client: so viele Wörter wie erfragt");
        }
    } catch (const ModbusError& error) {
        require(error.kind() != ModbusError::Kind::timeout, "Modbus-TCP-Client: Ende der Verbindung ist kein Time-out");
    }
    ::close(peer);
    return 0;
}
