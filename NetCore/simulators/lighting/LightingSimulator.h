#pragma once
// The traffic of a small lighting network on the loopback address, for demonstrations and tests
// without hardware: an Art-Net node announcing up to four outputs, ArtDmx for several universes,
// sACN from a console, ArtTimeCode, and on demand four faults. Everything goes unicast to
// 127.0.0.1 (Art-Net 6454, sACN 5568), 25 ticks per second on the serial queue "lighting.sim".
//
//   qv::LightingSimulator sim;
//   auto c = sim.config(); c.faults.nodeOffline = true; sim.setConfig(c);   // also while running
//   sim.run();    // throws NetError when no socket can be opened
//   sim.stop();   // ends the sACN streams with stream-terminated packets
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

class SimulatorLoop;

class LightingSimulator {
public:
    struct Faults {
        bool sacnConflict = false;     // a second source ("SIM Backup-Pult") on universe 60001
        bool artnetDropout = false;    // the first Art-Net universe (0x0700) is not sent
        bool nodeOffline = false;      // no ArtPollReply
        bool timecodeStopped = false;  // no ArtTimeCode
        bool operator==(const Faults&) const = default;
    };

    struct Config {
        // Negative counts send nothing; counts are capped where the universe numbers would leave
        // their range (Art-Net Port-Addresses up to 0x7FFF, sACN universes up to 65535).
        int artnetUniverses = 4;
        int sacnUniverses = 4;
        Faults faults;
        bool operator==(const Config&) const = default;
    };

    // One datagram for 127.0.0.1.
    struct Datagram {
        std::uint16_t port = 0;
        std::vector<std::uint8_t> payload;
    };

    static constexpr std::string_view nodeIP = "127.0.0.50";  // claimed in the ArtPollReply only
    static constexpr int artnetNet = 7;
    static constexpr int artnetStart = 0x0700;  // net 7, sub-net 0, universe 0
    static constexpr int sacnStart = 60001;
    static constexpr std::uint16_t artnetPort = 6454;
    static constexpr std::uint16_t sacnPort = 5568;
    static constexpr std::array<std::uint8_t, 6> nodeMAC{0x02, 0x51, 0x4D, 0x00, 0x00, 0x50};
    static constexpr std::string_view nodeShortName = "SIM Node";
    static constexpr std::string_view nodeLongName = "Quorvantis Simulator – Art-Net-Node";
    static constexpr std::string_view sourceA = "SIM Pult sACN";
    static constexpr std::string_view sourceB = "SIM Backup-Pult";
    static constexpr std::uint8_t priority = 100;
    static constexpr std::string_view cidA = "KVR-SIM-SACN-A00";
    static constexpr std::string_view cidB = "KVR-SIM-SACN-B00";
    static constexpr std::chrono::milliseconds interval{40};

    LightingSimulator();  // stopped, default configuration; nothing is sent
    ~LightingSimulator();  // stops
    LightingSimulator(const LightingSimulator&) = delete;
    LightingSimulator& operator=(const LightingSimulator&) = delete;

    // Thread-safe; a new configuration applies from the next tick on.
    Config config() const;
    void setConfig(const Config& config);

    bool isRunning() const;
    // Opens the socket and starts the ticks, the first at once. Nothing while running. Throws
    // NetError::socket ("Netzwerkfehler: " and the system's text); then it stays stopped.
    void run();
    // Ends the ticks; when it was running, sends one stream-terminated sACN packet per universe of
    // the first source (the sequence number after the last tick's, zero slots) and closes the
    // socket. Once it has returned nothing more is sent. Harmless when stopped.
    void stop();

    // The datagrams of tick number `tick` (1 for the first after creation) with sequence `seq` at
    // `t` seconds since creation, in sending order.
    static std::vector<Datagram> tickPackets(const Config& config, std::uint64_t tick, std::uint8_t seq, double t);
    // The stream-terminated packets that stop() sends, carrying `seq` (the one after the last tick's).
    static std::vector<Datagram> stopPackets(const Config& config, std::uint8_t seq);
    // The test pattern of one universe argument at `t` seconds: 512 slot values.
    static std::array<std::uint8_t, 512> frame(int universe, double t);
    // ArtTimeCode (19 bytes, EBU 25 fps) for a frame count; 90000 is 01:00:00:00.
    static std::vector<std::uint8_t> timecodePacket(std::int64_t frameCount);

private:
    void tick(const std::function<void(std::span<const std::uint8_t>, std::uint16_t)>& send);

    mutable std::mutex configMutex_;  // guards config_ only
    Config config_;
    // Advanced only by the tick and read by stop(), both under the loop's socket guard.
    std::uint64_t tick_ = 0;
    std::uint8_t seq_ = 0;
    const std::chrono::steady_clock::time_point start_;
    std::unique_ptr<SimulatorLoop> loop_;
};

}  // namespace qv
