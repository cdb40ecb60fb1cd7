#include "core/modbus/ModbusTCPClient.h"

#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusFrame.h"
#include "core/net/ReadExact.h"
#include "core/net/SocketErrorText.h"
#include "core/net/TCPSocket.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

// Reads exactly the bytes of `into` before the deadline. `started` tells whether bytes of the
// current frame were already taken; it becomes true with the first byte read here. A time-out
// marks the connection out of step when it struck inside a frame.
void receiveExact(int fd, std::span<std::uint8_t> into, const Deadline& deadline, bool& started, bool& desync) {
    const ReadExact result = readExact(fd, into, deadline);
    started = started || result.count > 0;
    switch (result.outcome) {
        case ReadExact::Outcome::complete: return;
        case ReadExact::Outcome::timedOut:
            desync = desync || started;
            throw ModbusError::timeout();
        case ReadExact::Outcome::closed: throw ModbusError::closed();
        case ReadExact::Outcome::failed: throw ModbusError::connect(socketErrorText(result.error));
    }
}

}  // namespace

ModbusTCPClient::ModbusTCPClient(std::string host, std::uint16_t port, std::uint8_t unitID, double timeout,
                                 std::optional<std::string> interface)
    : host_(std::move(host)),
      port_(port),
      unitID_(unitID),
      timeout_(timeout),
      interface_(interface && !interface->empty() ? std::move(interface) : std::nullopt) {}

ModbusTCPClient::~ModbusTCPClient() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

void ModbusTCPClient::close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

void ModbusTCPClient::connect() {
    std::lock_guard lock(mutex_);
    connectLocked();
}

bool ModbusTCPClient::isConnected() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

void ModbusTCPClient::closeLocked() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ModbusTCPClient::connectLocked() {
    closeLocked();
    fd_ = TCPSocket::connect(host_, port_, timeout_, interface_);
    timeouts_ = 0;
    desync_ = false;
}

std::vector<std::uint8_t> ModbusTCPClient::exchangeLocked(std::uint8_t function, std::uint16_t address,
                                                          std::uint16_t countOrValue) {
    const std::uint16_t tid = ++transactionID_;  // wraps from 65535 to 0
    const auto frame = ModbusFrame::tcpRequest(tid, unitID_, function, address, countOrValue);

    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (sent > 0) desync_ = true;
            throw ModbusError::timeout();
        }
        throw ModbusError::connect(socketErrorText(errno));
    }

    // One deadline covers the whole answer, late answers to earlier requests included, so a peer
    // that keeps sending stale frames cannot hold the caller for longer than the time-out.
    const auto deadline = Deadline::after(timeout_);
    for (;;) {
        bool started = false;
        std::uint8_t header[7];
        receiveExact(fd_, header, deadline, started, desync_);
        const unsigned length = (header[4] << 8) | header[5];
        if (length < 2 || length > 260) throw ModbusError::invalidResponse("Länge " + std::to_string(length));
        std::vector<std::uint8_t> pdu(length - 1);
        receiveExact(fd_, pdu, deadline, started, desync_);
        const std::uint16_t answerID = static_cast<std::uint16_t>((header[0] << 8) | header[1]);
        if (answerID == tid) return pdu;
        // A late answer to an earlier request: drop it and wait for ours.
    }
}

std::vector<std::uint16_t> ModbusTCPClient::readRegisters(std::uint8_t function, std::uint16_t address,
                                                          std::uint16_t count) {
    ModbusFrame::checkRead(function, count);
    std::lock_guard lock(mutex_);
    if (fd_ < 0) connectLocked();
    try {
        auto pdu = exchangeLocked(function, address, count);
        auto words = ModbusFrame::readAnswerWords(pdu, function, count);
        timeouts_ = 0;
        return words;
    } catch (const ModbusError& error) {
        if (error.kind() == ModbusError::Kind::timeout && !desync_ && timeouts_ <= 1) {
            ++timeouts_;
        } else {
            closeLocked();
        }
        throw;
    }
}

void ModbusTCPClient::writeSingleRegister(std::uint16_t address, std::uint16_t value) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) connectLocked();
    try {
        const auto pdu = exchangeLocked(6, address, value);
        if (!pdu.empty() && pdu[0] == 6 + 128) throw ModbusError::exception(pdu.size() > 1 ? pdu[1] : 0);
        const bool confirmed = pdu.size() >= 5 && pdu[0] == 6 && pdu[1] == (address >> 8) &&
                               pdu[2] == (address & 0xFF) && pdu[3] == (value >> 8) && pdu[4] == (value & 0xFF);
        if (!confirmed) throw ModbusError::invalidResponse("Ungültige Bestätigung beim Schreiben");
    } catch (const ModbusError&) {
        closeLocked();
        throw;
    }
}

}  // namespace qv
