#include "NetCore/simulators/lighting/MASimulator.h"

#include "NetCore/net/DottedIPv4.h"
#include "NetCore/simulators/lighting/SimulatorLoop.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>

namespace qv {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The parts of a dotted text that read as numbers 0-255, in order.
Bytes ipBytes(std::string_view text) {
    Bytes out;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find('.', begin), text.size());
        const auto part = text.substr(begin, end - begin);
        unsigned value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (!part.empty() && ec == std::errc() && ptr == part.data() + part.size() && value <= 255)
            out.push_back(static_cast<std::uint8_t>(value));
        begin = end + 1;
    }
    return out;
}

void putBytes(Bytes& b, std::size_t at, std::span<const std::uint8_t> bytes, std::size_t limit) {
    for (std::size_t i = 0; i < bytes.size() && i < limit && at + i < b.size(); ++i) b[at + i] = bytes[i];
}

void putText(Bytes& b, std::size_t at, std::string_view text, std::size_t limit) {
    putBytes(b, at, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, limit);
}

void putAddress(Bytes& b, std::size_t at, std::string_view ip) { putBytes(b, at, ipBytes(ip), 4); }

// "3.9.60.91" -> 5B 3C 09 03: the first number in the highest byte of a little-endian word.
void putVersion(Bytes& b, std::size_t at, std::string_view text) {
    const Bytes parts = ipBytes(text);
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i) b[at + 3 - i] = parts[i];
}

void appendTrailer(Bytes& b, std::string_view ip) {
    b.insert(b.end(), MASimulator::magic.begin(), MASimulator::magic.end());
    Bytes address = ipBytes(ip);
    address.resize(4, 0);
    b.insert(b.end(), address.begin(), address.end());
}

constexpr std::string_view mainIP = "127.0.0.105";
constexpr std::string_view backupIP = "127.0.0.104";
constexpr std::string_view onPCIP = "127.0.0.116";
constexpr std::string_view nodeIP = "127.0.0.118";

bool sends(const MASimulator::Station& s, const MASimulator::Config& c) {
    if (s.version == MANet::Version::ma2 ? !c.ma2 : !c.ma3) return false;
    if (s.ip == backupIP && c.faults.backupOffline) return false;
    if (s.ip == nodeIP && c.faults.nodeOffline) return false;
    return true;
}

}  // namespace

const std::vector<MASimulator::Station>& MASimulator::stations() {
    using V = MANet::Version;
    static const std::vector<Station> list{
        {"127.0.0.105", "SIM MA2 Main", V::ma2, "ma2-console", "Master"},
        {"127.0.0.104", "SIM MA2 Backup", V::ma2, "ma2-console", "Backup"},
        {"127.0.0.106", "SIM MA2 NPU", V::ma2, "ma2-npu", ""},
        {"127.0.0.115", "SIM full-size FOH", V::ma3, "ma3-console", ""},
        {"127.0.0.116", "SIM onPC Licht", V::ma3, "ma3-onpc", ""},
        {"127.0.0.117", "SIM Processing Unit", V::ma3, "ma3-pu", ""},
        {"127.0.0.118", "SIM 8Port Node", V::ma3, "ma3-node", ""},
    };
    return list;
}

MASimulator::MASimulator() : loop_(std::make_unique<SimulatorLoop>("ma.sim", interval)) {}

MASimulator::~MASimulator() { stop(); }

MASimulator::Config MASimulator::config() const {
    std::lock_guard lock(configMutex_);
    return config_;
}

void MASimulator::setConfig(const Config& config) {
    std::lock_guard lock(configMutex_);
    config_ = config;
}

bool MASimulator::isRunning() const { return loop_->isRunning(); }

void MASimulator::run() {
    loop_->start([this](const SimulatorLoop::Send& send) {
        for (const auto& d : tickPackets(config())) send(d.payload, d.port);
    });
}

void MASimulator::stop() { loop_->stop(); }

bool MASimulator::isActive(std::string_view ip) const {
    if (!isRunning()) return false;
    const auto& list = stations();
    const auto station = std::find_if(list.begin(), list.end(), [&](const Station& s) { return s.ip == ip; });
    if (station == list.end()) return false;
    return sends(*station, config());
}

std::vector<std::vector<std::uint8_t>> MASimulator::ma2Packets(const Station& station, const Config& c) {
    std::string_view master = c.faults.backupTakeover ? backupIP : mainIP;
    std::string_view session = ma2Session;
    std::string_view software = "3.9.60.91";
    if (station.ip == backupIP) {
        if (c.faults.backupLeaves) {
            session = "SIM-Probe";
            master = backupIP;
        }
        if (c.faults.versionMismatch) software = "3.9.60.65";
    }
    const bool npu = station.templateName == "ma2-npu";
    const std::uint8_t deviceType = npu ? 2 : 1;
    const std::uint8_t slot = npu ? 8 : (station.ip == mainIP ? 1 : 2);
    const auto entry = c.masterPriority.find(station.ip);
    const std::uint8_t priority = entry != c.masterPriority.end() ? entry->second : 2;

    Bytes full(120, 0);
    putAddress(full, 0, station.ip);
    full[4] = deviceType;
    full[7] = 0x88;
    full[8] = 0xB0;  // full announcement
    full[11] = priority;
    full[12] = 0x80;  // session slot present
    putAddress(full, 28, master);
    full[50] = priority;
    full[52] = slot;
    putVersion(full, 64, software);
    full[68] = 0x1F;
    putText(full, 69, station.name, 30);
    const Bytes own = ipBytes(station.ip);
    const std::array<std::uint8_t, 6> mac{0xE4, 0x4F, 0x29, 0x51, 0x4D, own.empty() ? std::uint8_t{0} : own.back()};
    putBytes(full, 100, mac, 6);
    putBytes(full, 116, std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0x00}, 4);
    appendTrailer(full, station.ip);

    Bytes name(80, 0);
    putAddress(name, 0, station.ip);
    name[4] = deviceType;
    name[7] = 0x88;
    name[8] = 0x38;  // session name message
    name[11] = priority;
    putAddress(name, 28, master);
    putText(name, 54, session, 23);
    appendTrailer(name, station.ip);

    return {std::move(full), std::move(name)};
}

std::vector<std::uint8_t> MASimulator::ma3Packet(const Station& station, const Config& c) {
    std::string_view software = "2.2.5.2";
    std::string_view showfile = ma3Showfile;
    if (station.ip == onPCIP) {
        if (c.faults.versionMismatch) software = "2.2.4.0";
        if (c.faults.showfileMismatch) showfile = "SIM_Show_alt";
    }
    std::uint8_t kindCode = 0;  // the onPC station
    if (station.templateName == "ma3-console") kindCode = 20;
    else if (station.templateName == "ma3-pu") kindCode = 40;
    else if (station.templateName == "ma3-node") kindCode = 65;

    Bytes b(216, 0);
    b[0] = 'B';
    b[1] = 'S';
    b[2] = 8;
    b[14] = kindCode;
    putBytes(b, 28, std::array<std::uint8_t, 8>{0x53, 0x49, 0x4D, 0x00, 0x26, 0x70, 0x00, 0x01}, 8);
    putVersion(b, 40, software);
    putText(b, 56, ma3Session, 31);
    putText(b, 88, "Local", 31);
    putText(b, 120, showfile, 33);
    putText(b, 184, station.name, 31);
    appendTrailer(b, station.ip);
    return b;
}

std::vector<MASimulator::Datagram> MASimulator::tickPackets(const Config& c) {
    std::vector<Datagram> out;
    for (const auto& station : stations()) {
        if (!sends(station, c)) continue;
        if (station.version == MANet::Version::ma3) {
            out.push_back({ma3Port, ma3Packet(station, c)});
        } else {
            for (auto& p : ma2Packets(station, c)) out.push_back({ma2Port, std::move(p)});
        }
    }
    return out;
}

std::optional<std::pair<std::vector<std::uint8_t>, std::string>> MASimulator::unwrap(std::span<const std::uint8_t> data,
                                                                                     std::string_view realSource) {
    // Only the machine itself may claim to speak for a simulated station: from any other sender
    // the trailer is ordinary payload.
    const auto source = DottedIPv4::parse(realSource);
    if (!source || (ntohl(*source) >> 24) != 127) return std::nullopt;
    const std::size_t n = data.size();
    if (n <= 8 || !std::equal(magic.begin(), magic.end(), data.begin() + static_cast<std::ptrdiff_t>(n - 8)))
        return std::nullopt;
    if (data[n - 4] != 127) return std::nullopt;
    std::string address = std::to_string(data[n - 4]) + "." + std::to_string(data[n - 3]) + "." +
                          std::to_string(data[n - 2]) + "." + std::to_string(data[n - 1]);
    return std::make_pair(std::vector<std::uint8_t>(data.begin(), data.end() - 8), std::move(address));
}

}  // namespace qv
