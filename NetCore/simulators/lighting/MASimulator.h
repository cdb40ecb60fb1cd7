#pragma once
// Lighting consoles on the loopback address: a grandMA2 session of three stations and a grandMA3
// session of four, announced twice a second (queue "ma.sim") to the program's own MA-Net
// receivers on 127.0.0.1 (MA-Net2 29998, MA-Net3 30020), with six switchable session faults.
// All datagrams really come from 127.0.0.1, so each carries its simulated station's address in
// an eight-byte trailer: "QVIM" and the IPv4 address in network order. Receivers remove it with
// unwrap(), which believes it only for datagrams that really came from a loopback address.
//
//   qv::MASimulator sim;
//   sim.run();                                                     // throws NetError
//   if (auto inner = qv::MASimulator::unwrap(packet.data, packet.sourceIP)) decode(inner->first, inner->second);
#include "NetCore/lighting/MANet.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class SimulatorLoop;

class MASimulator {
public:
    struct Faults {
        bool backupTakeover = false;    // every MA-Net2 station names the backup as master
        bool backupLeaves = false;      // the backup announces its own session "SIM-Probe"
        bool backupOffline = false;     // the backup sends nothing
        bool versionMismatch = false;   // backup and onPC station run other versions
        bool showfileMismatch = false;  // the onPC station reports another show file
        bool nodeOffline = false;       // the node 127.0.0.118 sends nothing
        bool operator==(const Faults&) const = default;
    };

    struct Config {
        bool ma2 = true;  // simulate the grandMA2 session
        bool ma3 = true;  // simulate the grandMA3 session
        Faults faults;
        // Master priority per station address; a station without an entry announces 2.
        std::map<std::string, std::uint8_t> masterPriority{
            {"127.0.0.105", 3}, {"127.0.0.104", 2}, {"127.0.0.106", 1}};
        bool operator==(const Config&) const = default;
    };

    struct Station {
        std::string ip;
        std::string name;
        MANet::Version version = MANet::Version::ma2;
        std::string templateName;  // selects packet details: "ma2-console", "ma2-npu", "ma3-console", ...
        std::string role;          // for display only
        const std::string& id() const { return ip; }
        bool operator==(const Station&) const = default;
    };

    struct Datagram {
        std::uint16_t port = 0;
        std::vector<std::uint8_t> payload;  // trailer included
    };

    static constexpr std::string_view ma2Session = "SIM-Show";
    static constexpr std::string_view ma3Session = "SIM-Session";
    static constexpr std::string_view ma3Showfile = "SIM_Show_2026";
    static constexpr std::array<std::uint8_t, 4> magic{'Q', 'V', 'I', 'M'};
    static constexpr std::uint16_t ma2Port = 29998;
    static constexpr std::uint16_t ma3Port = 30020;
    static constexpr std::chrono::milliseconds interval{500};

    // The seven simulated stations, in sending order.
    static const std::vector<Station>& stations();

    MASimulator();   // stopped, default configuration
    ~MASimulator();  // stops
    MASimulator(const MASimulator&) = delete;
    MASimulator& operator=(const MASimulator&) = delete;

    // Thread-safe; a change applies from the next tick on.
    Config config() const;
    void setConfig(const Config& config);

    bool isRunning() const;
    // Opens the socket and starts the ticks, the first at once. Nothing while running. Throws
    // NetError::socket with the system's text; then it stays stopped.
    void run();
    // Ends the ticks and closes the socket; once it has returned nothing more is sent. Harmless
    // when stopped.
    void stop();

    // Whether a simulated station with that address is being announced now.
    bool isActive(std::string_view ip) const;

    // The two MA-Net2 datagrams of a station (128 and 88 bytes) and its MA-Net3 datagram (224
    // bytes), trailer included.
    static std::vector<std::vector<std::uint8_t>> ma2Packets(const Station& station, const Config& config);
    static std::vector<std::uint8_t> ma3Packet(const Station& station, const Config& config);
    // Everything one tick sends, in order.
    static std::vector<Datagram> tickPackets(const Config& config);

    // The payload without its trailer and the simulated station's address, when `data` is longer
    // than 8 bytes, ends in "QVIM" and a 127.x.y.z address, and `realSource` (the dotted address
    // the datagram actually came from) is a loopback address too. Otherwise nothing: the datagram
    // is taken as it arrived.
    static std::optional<std::pair<std::vector<std::uint8_t>, std::string>> unwrap(std::span<const std::uint8_t> data,
                                                                                   std::string_view realSource);

private:
    mutable std::mutex configMutex_;  // guards config_ only
    Config config_;
    std::unique_ptr<SimulatorLoop> loop_;
};

}  // namespace qv
