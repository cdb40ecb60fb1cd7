#pragma once
// Receive side of Streaming ACN (ANSI E1.31, UDP 5568): tells DMX data, universe discovery and
// synchronization datagrams apart and extracts their fields, and names the multicast group of a
// universe. All numbers on the wire are big-endian. Stateless; safe from any thread.
//
//   if (auto packet = qv::SACN::parse(payload))
//       if (auto* data = std::get_if<qv::SACN::DataPacket>(&*packet)) use(data->universe, data->values);

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace qv {

class SACN {
public:
    static constexpr std::uint16_t port = 5568;
    // Universe discovery travels in the multicast group of this universe.
    static constexpr std::uint16_t discoveryUniverse = 64214;
    // ACN packet identifier: "ASC-E1.17" and three zero bytes.
    static constexpr std::array<std::uint8_t, 12> acnID{'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};

    struct DataPacket {
        std::string cid;         // the 16 CID bytes as 32 lower-case hexadecimal digits
        std::string sourceName;  // UTF-8, ill-formed sequences replaced by U+FFFD
        int priority = 0;
        int syncUniverse = 0;
        int sequence = 0;
        int universe = 0;
        int startCode = 0;
        int slots = 0;           // property value count minus the start code, as declared
        bool terminated = false;
        bool previewData = false;
        std::vector<std::uint8_t> values;  // the slot values actually received, at most 512

        bool operator==(const DataPacket&) const = default;
    };

    struct Discovery {
        std::string cid;
        std::string sourceName;
        int page = 0;
        int lastPage = 0;
        std::vector<int> universes;

        bool operator==(const Discovery&) const = default;
    };

    struct Sync {
        bool operator==(const Sync&) const = default;
    };

    using Packet = std::variant<DataPacket, Discovery, Sync>;

    // One UDP payload; nothing for anything that is not a well-formed sACN packet of these kinds.
    static std::optional<Packet> parse(std::span<const std::uint8_t> datagram);

    // "239.255.<hi>.<lo>" from the low 16 bits of `universe`.
    static std::string multicastGroup(int universe);
};

}  // namespace qv
