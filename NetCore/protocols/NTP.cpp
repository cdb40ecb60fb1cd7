#include "NetCore/protocols/NTP.h"

#include "NetCore/net/DottedIPv4.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace qv {

namespace {

using namespace std::chrono;

// The one place this file reads the wall clock.
NTP::Time wallNow() { return system_clock::now(); }

constexpr std::int64_t unixToNTP = 2208988800;  // seconds from 1900-01-01 to 1970-01-01
constexpr std::int64_t eraLength = std::int64_t{1} << 32;

std::uint32_t readBig32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

void writeBig32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

std::string errorText(NTP::Error::Code code) {
    switch (code) {
        case NTP::Error::socketUnavailable: return "Socket nicht verfügbar";
        case NTP::Error::invalidAddress: return "Ungültige IP-Adresse";
        case NTP::Error::sendFailed: return "Senden fehlgeschlagen";
        case NTP::Error::noAnswer: return "keine Antwort";
        case NTP::Error::notSynchronized: return "Server nicht synchronisiert";
        case NTP::Error::stratumZero: return "Server meldet „nicht synchron“ (Stratum 0)";
    }
    return "keine Antwort";
}

// Closes the query's socket on every path.
struct SocketGuard {
    int fd;
    ~SocketGuard() {
        if (fd >= 0) ::close(fd);
    }
};

double secondsBetween(NTP::Time from, NTP::Time to) { return duration<double>(to - from).count(); }

}  // namespace

NTP::Error::Error(Code code) : std::runtime_error(errorText(code)), code_(code) {}

std::optional<NTP::Time> NTP::time(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 8) return std::nullopt;
    const std::uint32_t field = readBig32(bytes, offset);
    if (field == 0) return std::nullopt;
    const std::uint64_t fraction = readBig32(bytes, offset + 4);
    // A seconds field with the top bit clear belongs to the era that began in 2036.
    const std::int64_t era = (field & 0x80000000U) ? 0 : 1;
    const std::int64_t unixSeconds = static_cast<std::int64_t>(field) + era * eraLength - unixToNTP;
    const auto nanos = static_cast<std::int64_t>((fraction * 1000000000ULL + (1ULL << 31)) >> 32);
    return Time(duration_cast<system_clock::duration>(seconds(unixSeconds) + nanoseconds(nanos)));
}

std::array<std::uint8_t, 8> NTP::bytes(Time time) {
    const std::int64_t nanos = duration_cast<nanoseconds>(time.time_since_epoch()).count();
    std::int64_t whole = nanos / 1000000000;
    std::int64_t rest = nanos % 1000000000;
    if (rest < 0) {  // floor for times before 1970
        rest += 1000000000;
        whole -= 1;
    }
    // Modulo 2^32: a time in the next era wraps instead of overflowing.
    const auto ntpSeconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole + unixToNTP));
    const auto fraction = static_cast<std::uint32_t>((static_cast<std::uint64_t>(rest) << 32) / 1000000000ULL);
    std::array<std::uint8_t, 8> out{};
    writeBig32(out.data(), ntpSeconds);
    writeBig32(out.data() + 4, fraction);
    return out;
}

std::optional<NTP::Packet> NTP::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < headerSize) return std::nullopt;
    const int version = (bytes[0] >> 3) & 0x07;
    const int mode = bytes[0] & 0x07;
    if (version < 1 || version > 4 || mode < 1 || mode > 5) return std::nullopt;
    Packet packet;
    packet.mode = mode;
    packet.stratum = bytes[1];
    if (packet.stratum >= 2) {
        packet.referenceID = std::to_string(bytes[12]) + "." + std::to_string(bytes[13]) + "." +
                             std::to_string(bytes[14]) + "." + std::to_string(bytes[15]);
    } else {
        // A reference clock code or a kiss code: its printable letters only.
        for (std::size_t i = 12; i < 16; ++i)
            if (bytes[i] >= 32 && bytes[i] <= 126) packet.referenceID.push_back(static_cast<char>(bytes[i]));
    }
    packet.transmit = time(bytes, 40);
    return packet;
}

std::optional<std::array<std::uint8_t, NTP::headerSize>> NTP::reply(std::span<const std::uint8_t> request,
                                                                   Time received, Time now,
                                                                   std::uint8_t stratum) {
    if (request.size() < headerSize) return std::nullopt;
    const int version = (request[0] >> 3) & 0x07;
    const int mode = request[0] & 0x07;
    if (mode != 3 || version < 1 || version > 4) return std::nullopt;
    std::array<std::uint8_t, headerSize> answer{};
    answer[0] = static_cast<std::uint8_t>(version << 3 | 4);  // leap indicator 0, mode 4 (server)
    answer[1] = stratum;
    answer[2] = request[2];  // poll
    answer[3] = 0xEC;        // precision -20, about a microsecond
    answer[10] = 0x02;       // root dispersion 0x0000028F, about 10 ms
    answer[11] = 0x8F;
    answer[12] = 127;  // reference 127.127.1.0: the undisciplined local clock
    answer[13] = 127;
    answer[14] = 1;
    answer[15] = 0;
    const auto reference = bytes(now - seconds(16));
    std::copy(reference.begin(), reference.end(), answer.begin() + 16);
    std::copy(request.begin() + 40, request.begin() + 48, answer.begin() + 24);  // originate
    const auto receive = bytes(received);
    std::copy(receive.begin(), receive.end(), answer.begin() + 32);
    const auto transmit = bytes(now);
    std::copy(transmit.begin(), transmit.end(), answer.begin() + 40);
    return answer;
}

NTP::Result NTP::query(const std::string& host, std::uint16_t port, double timeout) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw Error(Error::socketUnavailable);
    SocketGuard guard{fd};

    // A zero time-out would mean "wait for ever" to the socket: the shortest wait is 1 µs.
    double limit = std::isfinite(timeout) ? timeout : 1e6;
    limit = std::clamp(limit, 1e-6, 1e6);
    timeval wait{};
    wait.tv_sec = static_cast<time_t>(limit);
    wait.tv_usec = static_cast<suseconds_t>((limit - static_cast<double>(wait.tv_sec)) * 1e6);
    if (wait.tv_sec == 0 && wait.tv_usec == 0) wait.tv_usec = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);

    const auto address = DottedIPv4::parse(host);
    if (!address) throw Error(Error::invalidAddress);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = *address;
    // Connected, the socket takes datagrams only from the queried address and port.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
        throw Error(Error::sendFailed);

    std::array<std::uint8_t, headerSize> request{};
    request[0] = 0x23;  // leap indicator 0, version 4, mode 3 (client)
    const Time t1 = wallNow();
    const auto stamp = bytes(t1);
    std::copy(stamp.begin(), stamp.end(), request.begin() + 40);
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        throw Error(Error::sendFailed);

    std::array<std::uint8_t, 128> answer{};
    const ssize_t count = ::recv(fd, answer.data(), answer.size(), 0);
    const Time t4 = wallNow();
    if (count < static_cast<ssize_t>(headerSize)) throw Error(Error::noAnswer);
    const std::span<const std::uint8_t> received(answer.data(), static_cast<std::size_t>(count));

    const auto t2 = time(received, 32);
    const auto t3 = time(received, 40);
    if (!t2 || !t3) throw Error(Error::notSynchronized);

    Result result;
    result.offset = (secondsBetween(t1, *t2) + secondsBetween(t4, *t3)) / 2;
    result.delay = secondsBetween(t1, t4) - secondsBetween(*t2, *t3);
    if (const auto packet = parse(received)) {
        if (packet->stratum == 0) throw Error(Error::stratumZero);
        result.stratum = packet->stratum;
        result.referenceID = packet->referenceID;
    }
    return result;
}

namespace {
template <typename Json>
void writeResult(Json& json, const NTP::Result& result) {
    json = Json::object();
    json["offset"] = result.offset;
    json["delay"] = result.delay;
    json["stratum"] = result.stratum;
    json["referenceID"] = result.referenceID;
}
}  // namespace

void to_json(nlohmann::json& json, const NTP::Result& result) { writeResult(json, result); }
void to_json(nlohmann::ordered_json& json, const NTP::Result& result) { writeResult(json, result); }

void from_json(const nlohmann::json& json, NTP::Result& result) {
    result.offset = json.at("offset").get<double>();
    result.delay = json.at("delay").get<double>();
    result.stratum = json.at("stratum").get<int>();
    result.referenceID = json.at("referenceID").get<std::string>();
}

}  // namespace qv
