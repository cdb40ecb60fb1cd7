#pragma once
// Art-Net 4 (UDP 6454): builds the packets the program sends itself (ArtPoll, ArtPollReply,
// ArtTodRequest, ArtRdm), parses every datagram that arrives on the port into a small result,
// and writes Port-Addresses as Net:Sub-Net:Universe. OpCodes are little-endian, every other
// number big-endian. Everywhere a universe is the whole 15-bit Port-Address (Net in bits 14-8,
// Sub-Net in 7-4, Universe in 3-0). Stateless; safe from any thread.
//
//   if (auto packet = qv::ArtNet::parse(payload))
//       if (auto* dmx = std::get_if<qv::ArtNet::DmxInfo>(&*packet)) use(dmx->universe, dmx->data);

#include "NetCore/lighting/RDM.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class ArtNet {
public:
    static constexpr std::uint16_t port = 6454;
    // "Art-Net" and a zero byte: the first eight bytes of every packet.
    static constexpr std::array<std::uint8_t, 8> header{'A', 'r', 't', '-', 'N', 'e', 't', 0};

    // One port of a node as announced in an ArtPollReply.
    struct PortInfo {
        int universe = 0;       // full Port-Address
        bool isOutput = false;  // DMX leaves the node
        bool active = false;    // output: data is output; input: data is received
        int port = 0;           // number on the node, from 1 across bind indices
        bool merging = false;   // outputs only
        bool sACN = false;      // outputs only: the port sends sACN instead of Art-Net
        bool ltp = false;       // outputs only: merge mode LTP

        bool operator==(const PortInfo&) const = default;
    };

    struct PollReply {
        std::string ip;  // dotted decimal
        std::string shortName;
        std::string longName;
        std::string nodeReport;
        int firmware = 0;
        int oem = 0;
        int estaCode = 0;
        std::string mac;  // "00:1A:2B:3C:4D:5E"
        int bindIndex = 0;
        std::vector<PortInfo> ports;

        bool operator==(const PollReply&) const = default;
    };

    struct TimeCode {
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        int frames = 0;
        int type = 0;  // 0 Film, 1 EBU, 2 DF, 3 SMPTE

        // "01:02:03:04" (hours, minutes, seconds, frames).
        std::string text() const;
        // "24 fps (Film)", "25 fps (EBU)", "29,97 fps (DF)" or "30 fps (SMPTE)"; type clamped to 0...3.
        std::string fpsLabel() const;

        bool operator==(const TimeCode&) const = default;
    };

    struct TodData {
        int universe = 0;
        std::vector<RDM::UID> uids;
        bool operator==(const TodData&) const = default;
    };

    struct RdmData {
        int universe = 0;
        std::vector<std::uint8_t> packet;  // RDM message without start code, checksum included
        bool operator==(const RdmData&) const = default;
    };

    struct DmxInfo {
        int universe = 0;  // all 16 bits as received
        int sequence = 0;
        int length = 0;    // as declared by the sender
        std::vector<std::uint8_t> data;  // the levels actually received, at most 512
        bool operator==(const DmxInfo&) const = default;
    };

    // A well-formed Art-Net datagram with an OpCode the program does not read.
    struct Other {
        int opCode = 0;
        bool operator==(const Other&) const = default;
    };

    struct Poll {
        bool operator==(const Poll&) const = default;
    };

    using Packet = std::variant<PollReply, DmxInfo, TimeCode, TodData, RdmData, Other, Poll>;

    // ArtPoll asking for a reply whenever node conditions change (14 bytes).
    static std::vector<std::uint8_t> pollPacket();

    // ArtPollReply (239 bytes) of a node with up to four output ports on `universes` (low four
    // bits each, all in `net`/`subNet`). An IP text that is not four numbers 0-255 leaves the
    // address zero, a MAC of other than six bytes leaves the MAC zero; names are cut at a
    // character boundary to 17 and 63 bytes; bindIndex is clamped to 0...255.
    static std::vector<std::uint8_t> pollReplyPacket(std::string_view ip, std::span<const std::uint8_t> mac,
                                                     std::string_view shortName, std::string_view longName,
                                                     int net, int subNet, std::span<const int> universes,
                                                     int bindIndex);

    // ArtTodRequest (56 bytes) for the full table of devices on one Port-Address.
    static std::vector<std::uint8_t> todRequest(int universe);

    // ArtRdm (24 + rdm bytes) carrying one RDM message to one Port-Address.
    static std::vector<std::uint8_t> rdmPacket(int universe, std::span<const std::uint8_t> rdm);

    // One UDP payload; nothing for short, foreign or truncated datagrams.
    static std::optional<Packet> parse(std::span<const std::uint8_t> datagram);

    // "Net:Sub-Net:Universe", e.g. 0x123 gives "1:2:3".
    static std::string label(int universe);
};

// JSON forms (keys as the field names). Reading is tolerant: a missing or unusable member keeps
// its default, so stored node and timecode records always decode.
void to_json(nlohmann::json& json, const ArtNet::PortInfo& port);
void to_json(nlohmann::ordered_json& json, const ArtNet::PortInfo& port);
void from_json(const nlohmann::json& json, ArtNet::PortInfo& port);
void from_json(const nlohmann::ordered_json& json, ArtNet::PortInfo& port);

void to_json(nlohmann::json& json, const ArtNet::TimeCode& timecode);
void to_json(nlohmann::ordered_json& json, const ArtNet::TimeCode& timecode);
void from_json(const nlohmann::json& json, ArtNet::TimeCode& timecode);
void from_json(const nlohmann::ordered_json& json, ArtNet::TimeCode& timecode);

}  // namespace qv

template <>
struct std::hash<qv::ArtNet::PortInfo> {
    std::size_t operator()(const qv::ArtNet::PortInfo& p) const noexcept {
        const std::uint64_t bits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.universe)) << 32) ^
                                   (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.port)) << 5) ^
                                   (std::uint64_t{p.isOutput} << 4) ^ (std::uint64_t{p.active} << 3) ^
                                   (std::uint64_t{p.merging} << 2) ^ (std::uint64_t{p.sACN} << 1) ^
                                   std::uint64_t{p.ltp};
        return std::hash<std::uint64_t>{}(bits);
    }
};
