#pragma once
// Passive watch of one adapter (or replay of a ".pcap"/".pcapng" file) through libpcap: the few
// kinds of frames that matter on the show network become events (ARP, IGMP, and the UDP traffic of
// Art-Net, sACN, DHCP and NTP). Every libpcap call of the program goes through this type.
//
// Besides the libpcap capture it holds three pure building blocks for a capture on a Linux packet
// socket: a cheap UDP header probe for prefilters, the VLAN tag from packet auxiliary data, and a
// classic BPF program that accepts what the capture filter accepts.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace qv {

class PacketCapture {
public:
    using Clock = std::chrono::system_clock;

    // `time` of every event is the moment the frame was decoded, not the capture time stamp.
    struct Arp {
        std::string ip;              // sender protocol address, dotted
        std::string mac;             // sender hardware address, "00:1B:21:0A:0B:0C"
        bool isRequest = false;
        Clock::time_point time;
        std::optional<int> vlan;     // 12-bit VLAN ID of a tagged frame
        bool operator==(const Arp&) const = default;
    };
    struct IgmpQuery {
        std::string querier;         // IP source, dotted
        std::string group;           // "0.0.0.0" for a general query
        int version = 0;             // 1, 2 or 3
        Clock::time_point time;
        bool operator==(const IgmpQuery&) const = default;
    };
    struct IgmpReport {
        std::string host;            // IP source, dotted
        std::vector<std::string> groups;
        bool leave = false;
        Clock::time_point time;
        bool operator==(const IgmpReport&) const = default;
    };
    struct Udp {
        std::string src;
        std::string dst;
        std::uint16_t srcPort = 0;
        std::uint16_t dstPort = 0;
        std::vector<std::uint8_t> payload;
        Clock::time_point time;
        bool operator==(const Udp&) const = default;
    };
    using Event = std::variant<Arp, IgmpQuery, IgmpReport, Udp>;

    using Handler = std::function<void(const Event&)>;
    // Takes the captured frame bytes and the link type; false drops the frame before it is copied.
    using Prefilter = std::function<bool(std::span<const std::uint8_t> frame, std::int32_t linkType)>;

    // Addresses as 32-bit numbers read big-endian (first address byte most significant).
    struct UdpHeader {
        std::uint32_t src = 0;
        std::uint32_t dst = 0;
        std::uint16_t sp = 0;
        std::uint16_t dp = 0;
        bool operator==(const UdpHeader&) const = default;
    };
    struct VlanTag {
        std::uint16_t tpid = 0;
        std::uint16_t tci = 0;
        bool operator==(const VlanTag&) const = default;
    };
    // One classic BPF instruction; jt/jf count from the next instruction.
    struct BpfInstruction {
        std::uint16_t code = 0;
        std::uint8_t jt = 0;
        std::uint8_t jf = 0;
        std::uint32_t k = 0;
        bool operator==(const BpfInstruction&) const = default;
    };

    // Socket level and message type of packet auxiliary data on Linux packet sockets.
    static constexpr int solPacket = 263;
    static constexpr int packetAuxdata = 8;
    // The libpcap filter every capture sets; `filterProgram()` accepts the same IPv4/ARP traffic.
    static constexpr const char* filterExpression =
        "arp or igmp or udp port 6454 or udp port 5568 or udp port 67 or udp port 68 or udp port 123";

    // `interface`: an adapter name, or the path of a capture file ending in ".pcap" or ".pcapng".
    explicit PacketCapture(std::string interface);
    ~PacketCapture();  // stops a running capture
    PacketCapture(const PacketCapture&) = delete;
    PacketCapture& operator=(const PacketCapture&) = delete;

    const std::string& interface() const { return interface_; }
    // True from a successful start() until stop(), also after a replayed file has ended.
    bool running() const;

    // Set by the owner before start(); runs on the capture thread for every frame that passed the
    // capture filter. It may consult shared state only under a lock.
    Prefilter prefilter;

    // Opens the adapter or file, sets the capture filter and starts the capture thread, which calls
    // the handler with each event. Throws NetError (socket) with the German text on failure.
    // A capture that is still running is stopped first. Safe against start() and stop() on other
    // threads at the same time: the last start() to finish keeps running, the others are ended.
    void start(Handler handler);
    // Ends the capture: breaks libpcap's loop, waits for the capture thread and only then closes
    // the handle. Called from the handler, it does not wait for itself: the capture thread then
    // closes the handle when it ends. May be called any number of times.
    void stop();

    // Decodes one frame of the given link type (0 and 108: loopback, 1: Ethernet); nothing for
    // anything else, for frames that are cut short and for frames of no interest.
    static std::optional<Event> parse(std::span<const std::uint8_t> frame, std::int32_t linkType);
    // Addresses and ports of an IPv4 UDP frame, read in place; nothing for any other frame.
    static std::optional<UdpHeader> udpHeader(std::span<const std::uint8_t> frame, std::int32_t linkType);
    // The VLAN tag from the control data of a packet socket's receive call (64-bit layout).
    static std::optional<VlanTag> vlanFromAux(std::span<const std::uint8_t> control);
    // The classic BPF program (47 instructions) equivalent to the capture filter for IPv4 and ARP,
    // untagged or with one 802.1Q tag; IPv6 is rejected.
    static std::vector<BpfInstruction> filterProgram();

private:
    struct Session;  // one start(): the libpcap handle and what the capture thread shares
    static void captureLoop(Session& session, const std::string& threadName);
    // Ends a session already taken out under the lock: breaks its loop and joins its thread (or
    // lets it go when called on that thread). Never called with the lock held.
    static void end(std::shared_ptr<Session> session, std::thread thread);

    std::string interface_;
    mutable std::mutex mutex_;  // guards session_ and thread_ (the handler may call stop())
    std::shared_ptr<Session> session_;
    std::thread thread_;
};

}  // namespace qv
