#include "NetCore/snmp/SNMPClient.h"

#include "NetCore/net/DottedIPv4.h"
#include "NetCore/net/NetError.h"
#include "NetCore/snmp/SNMPBER.h"
#include "NetCore/snmp/SNMPOID.h"
#include "core/net/SocketErrorText.h"
#include "core/net/SocketWait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr std::size_t receiveBufferSize = 65536;
const char* const invalidReply = "Ungültige SNMP-Antwort";
const char* const loopbackAddress = "127.0.0.1";

// MARK: Redirect table

std::mutex& redirectMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::uint16_t>& redirectTable() {
    static std::map<std::string, std::uint16_t> table;
    return table;
}

// MARK: Request ids

std::int32_t nextRequestID() {
    static std::atomic<std::uint32_t> counter{[] {
        std::random_device device;
        return static_cast<std::uint32_t>(device()) & 0x3FFFFFFF;
    }()};
    // Positive 31-bit ids: every agent takes them, also those that mishandle negative ones.
    return static_cast<std::int32_t>((counter.fetch_add(1) & 0x7FFFFFFF) | 1);
}

// MARK: One exchange

class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0) throw NetError::socket(socketErrorText(errno));
        timeval limit{1, 0};  // a full send buffer never blocks a request for long
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct Target {
    sockaddr_in address{};
};

Target targetFor(const std::string& host, std::uint16_t port) {
    std::string address = host;
    if (auto redirected = SNMPClient::redirectedPort(host)) {
        address = loopbackAddress;
        port = *redirected;
    }
    const auto parsed = DottedIPv4::parse(address);
    if (!parsed) throw NetError::socket("ungültige Adresse " + host);
    Target target;
    target.address.sin_family = AF_INET;
    target.address.sin_port = htons(port);
    target.address.sin_addr.s_addr = *parsed;
    return target;
}

SNMPOIDArcs parseOID(const std::string& text) {
    auto arcs = SNMPOID::parse(text);
    if (!arcs) throw NetError::protocolError("Ungültige OID: " + text);
    return std::move(*arcs);
}

// Waits for the reply to `request` until `deadline`. Datagrams from another sender and replies
// to another request id are passed over. Nothing on time-out.
std::optional<SNMPMessage> awaitReply(const Socket& socket, const Target& target, const SNMPMessage& request,
                                      std::chrono::steady_clock::time_point deadline,
                                      std::vector<std::uint8_t>& buffer) {
    for (bool first = true;; first = false) {
        const auto remaining = deadline - std::chrono::steady_clock::now();
        // A stream of foreign datagrams must not hold the request past its time.
        if (!first && remaining <= std::chrono::steady_clock::duration::zero()) return std::nullopt;
        const int waitMs = remaining <= std::chrono::steady_clock::duration::zero()
                               ? 0
                               : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(remaining).count());
        const int ready = SocketWait::ready(socket.fd(), POLLIN, waitMs);
        if (ready < 0) throw NetError::socket(socketErrorText(errno));
        if (ready == 0) return std::nullopt;

        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t count = ::recvfrom(socket.fd(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            // An ICMP error reported for an earlier datagram is no answer; keep waiting.
            if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH) continue;
            throw NetError::socket(socketErrorText(errno));
        }
        if (from.sin_addr.s_addr != target.address.sin_addr.s_addr || from.sin_port != target.address.sin_port)
            continue;
        auto reply = SNMPMessage::decode({buffer.data(), static_cast<std::size_t>(count)});
        if (!reply) throw NetError::protocolError(invalidReply);
        if (reply->requestID != request.requestID) continue;  // a late answer to an earlier request
        if (reply->type != SNMPPDUType::response) throw NetError::protocolError(invalidReply);
        return reply;
    }
}

// Sends the request and waits for its reply; repeats the same request after a time-out up to
// `retries` times. Returns the reply with error status 0, with every value decoded.
std::vector<std::pair<SNMPOIDArcs, SNMPValue>> exchange(const SNMPClient& client, SNMPPDUType type,
                                                        const std::vector<SNMPOIDArcs>& oids, std::int64_t field1,
                                                        std::int64_t field2, int retries) {
    const Target target = targetFor(client.host(), client.port());
    SNMPMessage request;
    request.version = SNMPMessage::version2c;
    request.community = client.community();
    request.type = type;
    request.requestID = nextRequestID();
    request.errorStatus = field1;
    request.errorIndex = field2;
    request.varBinds.reserve(oids.size());
    for (const auto& oid : oids) request.varBinds.push_back({oid, SNMPWireValue::null()});
    const auto datagram = request.encode();

    Socket socket;
    std::vector<std::uint8_t> buffer(receiveBufferSize);
    const auto perTry = std::chrono::milliseconds(SocketWait::millis(client.timeout()));
    const int tries = std::max(retries, 0) + 1;
    for (int attempt = 0; attempt < tries; ++attempt) {
        const ssize_t sent = ::sendto(socket.fd(), datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&target.address), sizeof target.address);
        if (sent < 0) throw NetError::socket(socketErrorText(errno));
        const auto deadline = std::chrono::steady_clock::now() + perTry;
        auto reply = awaitReply(socket, target, request, deadline, buffer);
        if (!reply) continue;
        if (reply->errorStatus != 0) throw SNMPClient::SNMPStatusError(reply->errorStatus, reply->errorIndex);
        std::vector<std::pair<SNMPOIDArcs, SNMPValue>> bindings;
        bindings.reserve(reply->varBinds.size());
        for (auto& binding : reply->varBinds) {
            auto value = binding.value.decoded();
            if (!value) throw NetError::protocolError(invalidReply);
            bindings.emplace_back(std::move(binding.oid), std::move(*value));
        }
        return bindings;
    }
    throw NetError::timeout();
}

std::vector<SNMPOIDArcs> parseAll(const std::vector<std::string>& oids) {
    std::vector<SNMPOIDArcs> arcs;
    arcs.reserve(oids.size());
    for (const auto& oid : oids) arcs.push_back(parseOID(oid));
    return arcs;
}

std::map<std::string, SNMPValue> toMap(std::vector<std::pair<SNMPOIDArcs, SNMPValue>> bindings) {
    std::map<std::string, SNMPValue> result;
    for (auto& [oid, value] : bindings) result.insert_or_assign(SNMPOID::format(oid), std::move(value));
    return result;
}

std::vector<SNMPClient::Row> toRows(std::vector<std::pair<SNMPOIDArcs, SNMPValue>> bindings) {
    std::vector<SNMPClient::Row> rows;
    rows.reserve(bindings.size());
    for (auto& [oid, value] : bindings) rows.emplace_back(SNMPOID::format(oid), std::move(value));
    return rows;
}

}  // namespace

SNMPClient::SNMPStatusError::SNMPStatusError(std::int64_t status, std::int64_t index)
    : std::runtime_error("SNMP-Fehler " + std::to_string(status)), status_(status), index_(index) {}

SNMPClient::SNMPClient(std::string host, std::string community, double timeout, int retries, std::uint16_t port)
    : host_(std::move(host)), community_(std::move(community)), timeout_(timeout), retries_(std::max(retries, 0)),
      port_(port) {}

std::map<std::string, SNMPValue> SNMPClient::get(const std::vector<std::string>& oids) const {
    if (oids.empty()) return {};
    return toMap(exchange(*this, SNMPPDUType::get, parseAll(oids), 0, 0, retries_));
}

std::map<std::string, SNMPValue> SNMPClient::getOnce(const std::vector<std::string>& oids) const {
    if (oids.empty()) return {};
    return toMap(exchange(*this, SNMPPDUType::get, parseAll(oids), 0, 0, 0));
}

std::vector<SNMPClient::Row> SNMPClient::getNext(const std::vector<std::string>& oids) const {
    if (oids.empty()) return {};
    return toRows(exchange(*this, SNMPPDUType::getNext, parseAll(oids), 0, 0, retries_));
}

std::vector<SNMPClient::Row> SNMPClient::getBulk(const std::vector<std::string>& oids, int nonRepeaters,
                                                 int maxRepetitions) const {
    if (oids.empty()) return {};
    return toRows(exchange(*this, SNMPPDUType::getBulk, parseAll(oids), std::max(nonRepeaters, 0),
                           std::max(maxRepetitions, 0), retries_));
}

std::vector<SNMPClient::Row> SNMPClient::walk(const std::string& root, int maxRows) const {
    const SNMPOIDArcs rootArcs = parseOID(root);
    std::vector<Row> rows;
    if (maxRows <= 0) return rows;

    SNMPOIDArcs last = rootArcs;
    bool first = true;
    bool bulk = true;
    for (;;) {
        std::vector<std::pair<SNMPOIDArcs, SNMPValue>> bindings;
        try {
            if (first || !bulk) {
                bindings = exchange(*this, SNMPPDUType::getNext, {last}, 0, 0, retries_);
            } else {
                try {
                    bindings = exchange(*this, SNMPPDUType::getBulk, {last}, 0, bulkRepetitions, retries_);
                } catch (const NetError& error) {
                    if (error.kind() != NetError::Kind::timeout) throw;
                    // Agents that drop GETBULK still answer GETNEXT: go on one binding at a time.
                    bulk = false;
                    bindings = exchange(*this, SNMPPDUType::getNext, {last}, 0, 0, retries_);
                }
            }
        } catch (const SNMPStatusError& error) {
            if (error.status() == noSuchName) return rows;
            throw;
        }
        first = false;
        if (bindings.empty()) return rows;
        for (auto& [oid, value] : bindings) {
            if (value.isNoSuch() || !SNMPOID::isBelow(oid, rootArcs)) return rows;
            // A repeated or falling OID would walk in circles.
            if (!rows.empty() && SNMPOID::compare(oid, last) <= 0) return rows;
            last = oid;
            rows.emplace_back(SNMPOID::format(oid), std::move(value));
        }
        if (rows.size() >= static_cast<std::size_t>(maxRows)) return rows;
    }
}

void SNMPClient::redirect(const std::string& address, std::uint16_t port) {
    std::lock_guard lock(redirectMutex());
    redirectTable()[address] = port;
}

void SNMPClient::removeRedirect(const std::string& address) {
    std::lock_guard lock(redirectMutex());
    redirectTable().erase(address);
}

std::optional<std::uint16_t> SNMPClient::redirectedPort(const std::string& address) {
    std::lock_guard lock(redirectMutex());
    const auto found = redirectTable().find(address);
    if (found == redirectTable().end()) return std::nullopt;
    return found->second;
}

}  // namespace qv
