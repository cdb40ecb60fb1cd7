#pragma once
// Reads DHCP messages (BOOTP with DHCP options) seen on the show network. The system
// only observes DHCP; it never builds or sends a DHCP message.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class DHCP {
public:
    // The value of option 53.
    enum class MessageType : std::uint8_t {
        discover = 1,
        offer = 2,
        request = 3,
        decline = 4,
        ack = 5,
        nak = 6,
        release = 7,
        inform = 8,
    };

    // A type for a raw value from 1 to 8, nothing otherwise.
    static std::optional<MessageType> messageType(std::uint8_t rawValue);
    static std::uint8_t rawValue(MessageType type) { return static_cast<std::uint8_t>(type); }
    // "DISCOVER", "OFFER", ... as shown in logs and lists.
    static std::string_view label(MessageType type);

    struct Message {
        MessageType type = MessageType::discover;
        std::uint32_t transactionID = 0;
        std::string clientMAC;   // "00:11:22:AA:BB:CC"; empty for a hardware length of 0
        std::string yourIP;      // yiaddr, dotted
        std::string serverID;    // option 54, empty when missing
        std::string router;      // option 3, first address only
        std::string subnetMask;  // option 1
        std::vector<std::string> dns;  // option 6
        std::optional<std::uint32_t> leaseSeconds;  // option 51
        std::string hostname;    // option 12

        bool operator==(const Message&) const = default;
    };

    // The message in one UDP payload, or nothing when it is no DHCP message with a
    // valid message type. Never reads outside the payload.
    static std::optional<Message> parse(std::span<const std::uint8_t> payload);
};

}  // namespace qv
