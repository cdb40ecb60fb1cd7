#include "NetCore/simulators/lighting/LightingSimulator.h"

#include "NetCore/lighting/ArtNet.h"
#include "NetCore/lighting/DMXPackets.h"
#include "NetCore/simulators/lighting/SimulatorLoop.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Port-Addresses are 15 bits, sACN universes 16 bits: counts beyond that would wrap around.
constexpr int maxArtnetUniverses = 0x7FFF - LightingSimulator::artnetStart + 1;
constexpr int maxSacnUniverses = 0xFFFF - LightingSimulator::sacnStart + 1;

int artnetCount(const LightingSimulator::Config& c) { return std::clamp(c.artnetUniverses, 0, maxArtnetUniverses); }
int sacnCount(const LightingSimulator::Config& c) { return std::clamp(c.sacnUniverses, 0, maxSacnUniverses); }

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> sacnPacket(int universe, std::uint8_t seq, std::span<const std::uint8_t> slots,
                                     std::string_view cid, std::string_view source, bool terminated) {
    return DMXPackets::sacn(universe, seq, slots, bytesOf(cid), source, LightingSimulator::priority, terminated);
}

}  // namespace

LightingSimulator::LightingSimulator()
    : start_(clock().monotonicNow()), loop_(std::make_unique<SimulatorLoop>("lighting.sim", interval)) {}

LightingSimulator::~LightingSimulator() { stop(); }

LightingSimulator::Config LightingSimulator::config() const {
    std::lock_guard lock(configMutex_);
    return config_;
}

void LightingSimulator::setConfig(const Config& config) {
    std::lock_guard lock(configMutex_);
    config_ = config;
}

bool LightingSimulator::isRunning() const { return loop_->isRunning(); }

void LightingSimulator::run() {
    loop_->start([this](const SimulatorLoop::Send& send) { tick(send); });
}

void LightingSimulator::stop() {
    loop_->stop([this](const SimulatorLoop::Send& send) {
        // A receiver drops a packet whose number does not follow the last one it took, so the
        // farewell takes the next number, and a later run goes on after it.
        ++seq_;
        for (const auto& d : stopPackets(config(), seq_)) send(d.payload, d.port);
    });
}

void LightingSimulator::tick(const std::function<void(std::span<const std::uint8_t>, std::uint16_t)>& send) {
    const Config c = config();  // one copy per tick: a change never tears a tick
    const double t = toSeconds(clock().monotonicNow() - start_);
    ++tick_;
    ++seq_;  // wraps from 255 to 0
    for (const auto& d : tickPackets(c, tick_, seq_, t)) send(d.payload, d.port);
}

std::vector<LightingSimulator::Datagram> LightingSimulator::tickPackets(const Config& c, std::uint64_t tick,
                                                                        std::uint8_t seq, double t) {
    std::vector<Datagram> out;
    const int artnet = artnetCount(c);
    const int sacn = sacnCount(c);

    for (int i = 0; i < artnet; ++i) {
        if (i == 0 && c.faults.artnetDropout) continue;
        const auto slots = frame(i, t);
        out.push_back({artnetPort, DMXPackets::artDmx(artnetStart + i, seq, slots)});
    }
    for (int j = 0; j < sacn; ++j) {
        const auto slots = frame(100 + j, t);
        out.push_back({sacnPort, sacnPacket(sacnStart + j, seq, slots, cidA, sourceA, false)});
    }
    if (c.faults.sacnConflict) {
        const auto slots = frame(7, t / 2);
        out.push_back({sacnPort, sacnPacket(sacnStart, seq, slots, cidB, sourceB, false)});
    }
    if (!c.faults.timecodeStopped) {
        const double frames = std::trunc(t * 25);
        const auto count = static_cast<std::int64_t>(std::clamp(frames, 0.0, 9.0e15)) + 90000;
        out.push_back({artnetPort, timecodePacket(count)});
    }
    if (artnet > 0 && !c.faults.nodeOffline && tick % 50 == 1) {
        std::vector<int> universes;
        for (int u = 0; u < std::min(artnet, 4); ++u) universes.push_back(u);
        out.push_back({artnetPort, ArtNet::pollReplyPacket(nodeIP, nodeMAC, nodeShortName, nodeLongName, artnetNet, 0,
                                                           universes, 1)});
    }
    return out;
}

std::vector<LightingSimulator::Datagram> LightingSimulator::stopPackets(const Config& c, std::uint8_t seq) {
    std::vector<Datagram> out;
    const std::array<std::uint8_t, 512> zeros{};
    for (int i = 0; i < sacnCount(c); ++i)
        out.push_back({sacnPort, sacnPacket(sacnStart + i, seq, zeros, cidA, sourceA, true)});
    return out;
}

std::array<std::uint8_t, 512> LightingSimulator::frame(int universe, double t) {
    std::array<std::uint8_t, 512> slots{};
    for (int s = 0; s < 512; ++s) {
        const int r = s % 16;
        if (r == 0) {
            slots[s] = 255;
        } else if (r < 8) {
            const double v = 127.5 + 127.5 * std::sin(1.3 * t + 0.09 * s + universe);
            slots[s] = static_cast<std::uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0));
        }
    }
    return slots;
}

std::vector<std::uint8_t> LightingSimulator::timecodePacket(std::int64_t n) {
    if (n < 0) n = 0;
    std::vector<std::uint8_t> p(ArtNet::header.begin(), ArtNet::header.end());
    p.push_back(0x00);  // OpCode 0x9700, low byte first
    p.push_back(0x97);
    p.push_back(0x00);  // protocol version 14
    p.push_back(0x0E);
    p.push_back(0);     // filler
    p.push_back(0);     // stream id
    p.push_back(static_cast<std::uint8_t>(n % 25));
    p.push_back(static_cast<std::uint8_t>((n / 25) % 60));
    p.push_back(static_cast<std::uint8_t>((n / 1500) % 60));
    p.push_back(static_cast<std::uint8_t>((n / 90000) % 24));
    p.push_back(1);  // EBU, 25 frames per second
    return p;
}

}  // namespace qv
