#include "core/snmpagent/SNMPAgent.h"

#include "core/net/SocketErrorText.h"
#include "core/snmpagent/BER.h"
#include "core/snmpagent/SNMPMIB.h"
#include "core/snmpagent/SNMPRateLimiter.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qv {

namespace {

namespace BER = snmpagent::BER;
using Bytes = SNMPAgent::Bytes;
using Arcs = std::vector<std::uint32_t>;

constexpr std::size_t kMaxVarbinds = 128;
constexpr std::size_t kBulkBudget = 1300;  // bytes of encoded varbinds in one GETBULK answer
constexpr std::int64_t kMaxRepetitions = 64;
constexpr std::size_t kDatagram = 2048;

constexpr std::uint8_t kGet = 0xA0;
constexpr std::uint8_t kGetNext = 0xA1;
constexpr std::uint8_t kResponse = 0xA2;
constexpr std::uint8_t kSet = 0xA3;
constexpr std::uint8_t kGetBulk = 0xA5;

constexpr std::int64_t kNoSuchName = 2;
constexpr std::int64_t kReadOnly = 4;
constexpr std::int64_t kNoAccess = 6;

const Bytes kNull = {0x05, 0x00};
const Bytes kNoSuchObject = {0x80, 0x00};
const Bytes kNoSuchInstance = {0x81, 0x00};
const Bytes kEndOfMibView = {0x82, 0x00};

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes varbind(std::span<const std::uint32_t> oid, const Bytes& value) {
    Bytes content = BER::oid(oid);
    append(content, value);
    return BER::tlv(BER::tagSequence, content);
}

std::uint32_t centiseconds(Clock::Duration duration) {
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count() / 10;
    if (ticks <= 0) return 0;
    if (ticks >= 0xFFFFFFFFll) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(ticks);
}

struct Request {
    std::int64_t version = 0;
    std::span<const std::uint8_t> community;
    std::uint8_t pduTag = 0;
    std::span<const std::uint8_t> requestID;  // content bytes, echoed unchanged
    std::int64_t errorStatus = 0;
    std::int64_t errorIndex = 0;
    std::vector<Arcs> oids;
};

// Everything up to the PDU; nothing when the message is not an SNMPv1/v2c message.
std::optional<Request> parseHeader(std::span<const std::uint8_t> packet, std::span<const std::uint8_t>& pdu) {
    const auto message = BER::read(packet, 0);
    if (!message || message->tag != BER::tagSequence) return std::nullopt;
    const auto body = message->value;
    const auto version = BER::read(body, 0);
    if (!version || version->tag != BER::tagInteger) return std::nullopt;
    const auto number = BER::readInt(version->value);
    if (!number || (*number != 0 && *number != 1)) return std::nullopt;
    const auto community = BER::read(body, version->next);
    if (!community || community->tag != BER::tagOctetString) return std::nullopt;
    const auto pduElement = BER::read(body, community->next);
    if (!pduElement) return std::nullopt;
    Request request;
    request.version = *number;
    request.community = community->value;
    request.pduTag = pduElement->tag;
    pdu = pduElement->value;
    return request;
}

bool parsePDU(std::span<const std::uint8_t> pdu, Request& request) {
    const auto id = BER::read(pdu, 0);
    // The request id is a 32-bit integer; a longer one is echoed by no manager and would make the
    // answer unreadable for the asker, so such a request gets none.
    if (!id || id->tag != BER::tagInteger || id->value.empty() || id->value.size() > 4) return false;
    const auto status = BER::read(pdu, id->next);
    if (!status || status->tag != BER::tagInteger) return false;
    const auto index = BER::read(pdu, status->next);
    if (!index || index->tag != BER::tagInteger) return false;
    const auto statusValue = BER::readInt(status->value);
    const auto indexValue = BER::readInt(index->value);
    if (!statusValue || !indexValue) return false;
    const auto list = BER::read(pdu, index->next);
    if (!list || list->tag != BER::tagSequence) return false;
    request.requestID = id->value;
    request.errorStatus = *statusValue;
    request.errorIndex = *indexValue;

    const auto items = list->value;
    std::size_t at = 0;
    while (at < items.size()) {
        const auto bind = BER::read(items, at);
        if (!bind || bind->tag != BER::tagSequence) return false;
        const auto name = BER::read(bind->value, 0);
        if (!name || name->tag != BER::tagOID) return false;
        auto arcs = BER::readOID(name->value);
        if (!arcs) return false;
        if (request.oids.size() >= kMaxVarbinds) return false;
        request.oids.push_back(std::move(*arcs));
        at = bind->next;
    }
    return true;
}

Bytes response(const Request& request, std::int64_t errorStatus, std::int64_t errorIndex, const Bytes& varbinds) {
    Bytes pdu = BER::tlv(BER::tagInteger, request.requestID);
    append(pdu, BER::integer(errorStatus));
    append(pdu, BER::integer(errorIndex));
    append(pdu, BER::tlv(BER::tagSequence, varbinds));
    Bytes message = BER::integer(request.version);
    append(message, BER::tlv(BER::tagOctetString, request.community));
    append(message, BER::tlv(kResponse, pdu));
    return BER::tlv(BER::tagSequence, message);
}

// Every requested OID with NULL: the varbind list of error answers.
Bytes nullList(const Request& request) {
    Bytes list;
    for (const auto& oid : request.oids) append(list, varbind(oid, kNull));
    return list;
}

Bytes answerGet(const Request& request, const SNMPMIB::Table& table) {
    Bytes list;
    for (std::size_t i = 0; i < request.oids.size(); ++i) {
        const auto& oid = request.oids[i];
        if (const auto value = table.get(oid)) {
            append(list, varbind(oid, value->encoded()));
            continue;
        }
        if (request.version == 0) return response(request, kNoSuchName, static_cast<std::int64_t>(i + 1), nullList(request));
        append(list, varbind(oid, table.next(oid) ? kNoSuchInstance : kNoSuchObject));
    }
    return response(request, 0, 0, list);
}

Bytes answerGetNext(const Request& request, const SNMPMIB::Table& table) {
    Bytes list;
    for (std::size_t i = 0; i < request.oids.size(); ++i) {
        const auto& oid = request.oids[i];
        if (const auto entry = table.next(oid)) {
            append(list, varbind(entry->oid, entry->value.encoded()));
            continue;
        }
        if (request.version == 0) return response(request, kNoSuchName, static_cast<std::int64_t>(i + 1), nullList(request));
        append(list, varbind(oid, kEndOfMibView));
    }
    return response(request, 0, 0, list);
}

Bytes answerGetBulk(const Request& request, const SNMPMIB::Table& table) {
    const std::size_t count = request.oids.size();
    const auto nonRepeaters = static_cast<std::size_t>(std::clamp<std::int64_t>(request.errorStatus, 0, static_cast<std::int64_t>(count)));
    const auto maxRepetitions = std::clamp<std::int64_t>(request.errorIndex, 0, kMaxRepetitions);
    Bytes list;
    std::size_t total = 0;

    for (std::size_t i = 0; i < nonRepeaters; ++i) {
        const auto& oid = request.oids[i];
        const auto entry = table.next(oid);
        const Bytes bind = entry ? varbind(entry->oid, entry->value.encoded()) : varbind(oid, kEndOfMibView);
        if (total + bind.size() > kBulkBudget) break;  // the rest of the non-repeaters are left out
        total += bind.size();
        append(list, bind);
    }

    std::vector<Arcs> current(request.oids.begin() + static_cast<std::ptrdiff_t>(nonRepeaters), request.oids.end());
    if (maxRepetitions >= 1 && !current.empty()) {
        for (std::int64_t repetition = 0; repetition < maxRepetitions; ++repetition) {
            bool allAtEnd = true;
            for (auto& oid : current) {
                Bytes bind;
                if (auto entry = table.next(oid)) {
                    bind = varbind(entry->oid, entry->value.encoded());
                    oid = std::move(entry->oid);
                    allAtEnd = false;
                } else {
                    bind = varbind(oid, kEndOfMibView);
                }
                if (total + bind.size() > kBulkBudget) return response(request, 0, 0, list);
                total += bind.size();
                append(list, bind);
            }
            if (allAtEnd) break;
        }
    }
    return response(request, 0, 0, list);
}

}  // namespace

SNMPAgent::SNMPAgent(SNMPConfig config, TextProvider sysDescr, EntitiesProvider entities)
    : config_(std::move(config)), sysDescr_(std::move(sysDescr)), entities_(std::move(entities)), started_(clock().now()) {}

SNMPAgent::~SNMPAgent() {
    stop();
    if (thread_.joinable()) {
        // The last owner may be the receive thread itself (it holds the agent during a request).
        if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
        else thread_.join();
    }
    for (int& end : wake_) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

void SNMPAgent::start(std::string_view bindAddress) {
    std::uint16_t port = 0;
    {
        std::lock_guard guard(lock_);
        if (stopped_ || fd_ >= 0 || thread_.joinable()) return;
        port = config_.port;
    }
    auto weak = weak_from_this();
    if (weak.expired()) throw std::logic_error("SNMPAgent::start needs an agent owned by a std::shared_ptr");

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw SNMPError("SNMP-Socket: " + socketErrorText(errno), false);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, std::string(bindAddress).c_str(), &address.sin_addr) != 1) {
        ::close(fd);
        throw SNMPError("SNMP-Port " + std::to_string(port) + ": " + socketErrorText(EINVAL), false);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        throw SNMPError("SNMP-Port " + std::to_string(port) + ": " + socketErrorText(error), error == EADDRINUSE);
    }
    timeval second{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    const bool named = ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0;

    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        throw SNMPError("SNMP-Socket: " + socketErrorText(error), false);
    }
    std::lock_guard guard(lock_);
    fd_ = fd;
    boundPort_ = named ? ntohs(bound.sin_port) : port;
    wake_[0] = wake[0];
    wake_[1] = wake[1];
    thread_ = std::thread(&SNMPAgent::receiveLoop, std::move(weak), fd, wake[0]);
    ::pthread_setname_np(thread_.native_handle(), "snmp");
}

void SNMPAgent::stop() {
    std::lock_guard guard(lock_);
    stopped_ = true;
    if (wake_[1] >= 0) {
        const std::uint8_t byte = 1;
        [[maybe_unused]] const auto written = ::write(wake_[1], &byte, 1);
    }
}

void SNMPAgent::update(const SNMPConfig& config) {
    std::lock_guard guard(lock_);
    config_ = config;
}

bool SNMPAgent::isEnabled() const {
    std::lock_guard guard(lock_);
    return config_.enabled;
}

SNMPConfig SNMPAgent::config() const {
    std::lock_guard guard(lock_);
    return config_;
}

std::optional<std::uint16_t> SNMPAgent::boundPort() const {
    std::lock_guard guard(lock_);
    if (fd_ < 0) return std::nullopt;
    return boundPort_;
}

std::uint32_t SNMPAgent::uptimeTicks() const { return centiseconds(clock().now() - started_); }

std::uint32_t SNMPAgent::ticksSince(std::optional<Clock::WallTime> time) const {
    if (!time) return 0;
    return centiseconds(*time - started_);
}

std::optional<SNMPAgent::Bytes> SNMPAgent::handle(std::span<const std::uint8_t> packet) const {
    std::span<const std::uint8_t> pdu;
    auto request = parseHeader(packet, pdu);
    if (!request) return std::nullopt;

    const SNMPConfig config = this->config();
    if (!config.enabled) return std::nullopt;
    const std::string_view community(reinterpret_cast<const char*>(request->community.data()), request->community.size());
    if (community != config.community) return std::nullopt;

    if (!parsePDU(pdu, *request)) return std::nullopt;
    const std::uint8_t tag = request->pduTag;
    if (tag != kGet && tag != kGetNext && tag != kGetBulk && tag != kSet) return std::nullopt;
    if (tag == kGetBulk && request->version != 1) return std::nullopt;

    if (tag == kSet) return response(*request, request->version == 0 ? kReadOnly : kNoAccess, 1, nullList(*request));

    static const std::vector<SNMPEntity> none;
    const EntityList entities = entities_ ? entities_() : nullptr;
    const std::string sysDescr = sysDescr_ ? sysDescr_() : std::string();
    const SNMPMIB::Table table(entities ? *entities : none, sysDescr, config, uptimeTicks(),
                               [this](std::optional<Clock::WallTime> time) { return ticksSince(time); });
    switch (tag) {
    case kGet: return answerGet(*request, table);
    case kGetNext: return answerGetNext(*request, table);
    default: return answerGetBulk(*request, table);
    }
}

void SNMPAgent::receiveLoop(std::weak_ptr<SNMPAgent> weak, int fd, int wake) {
    SNMPRateLimiter limiter;  // belongs to this thread alone
    std::uint8_t buffer[kDatagram];
    for (;;) {
        {
            const auto self = weak.lock();
            if (!self) break;
            std::lock_guard guard(self->lock_);
            if (self->stopped_) break;
        }
        pollfd waits[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(waits, 2, 1000);
        if (ready <= 0) continue;  // the one-second wait ran out, or a signal
        if (waits[1].revents != 0) continue;  // stop() wrote; the loop head decides

        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t received = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received < 0) {
            if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (received == 0 || sender.sin_family != AF_INET) continue;
        char ip[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &sender.sin_addr, ip, sizeof ip);
        if (!limiter.allow(ip, toUnixSeconds(clock().now()))) continue;

        const auto self = weak.lock();
        if (!self) break;
        const auto answer = self->handle(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(received)));
        if (answer) {
            // A failed send is ignored: the manager asks again.
            [[maybe_unused]] const auto sent = ::sendto(fd, answer->data(), answer->size(), MSG_NOSIGNAL,
                                                        reinterpret_cast<const sockaddr*>(&sender), senderLength);
        }
    }
    ::close(fd);
    if (const auto self = weak.lock()) {
        std::lock_guard guard(self->lock_);
        if (self->fd_ == fd) self->fd_ = -1;
    }
}

}  // namespace qv
