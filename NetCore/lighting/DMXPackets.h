#pragma once
// Ready-to-send UDP payloads of one full DMX universe (512 slots): an Art-Net ArtDmx packet for
// port 6454 or an E1.31 sACN data packet for port 5568. Sequence numbers, CIDs, source names,
// priorities and destinations belong to the caller; these builders only place them. Data
// shorter than 512 bytes is padded with zeros, longer data is cut after 512. Stateless; safe
// from any thread.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qv {

class DMXPackets {
public:
    static constexpr std::size_t slots = 512;

    // ArtDmx, 530 bytes. Only the low 15 bits of `universe` (the Port-Address) are sent.
    static std::vector<std::uint8_t> artDmx(int universe, std::uint8_t sequence, std::span<const std::uint8_t> data);

    // sACN data packet, 638 bytes: start code 0 and 512 slots. `cid` fills the 16-byte CID from
    // the front (the rest stays zero when shorter); `sourceName` is cut at a character boundary
    // to 63 bytes; `priority` is written unchanged; `terminated` sets the stream-terminated option.
    static std::vector<std::uint8_t> sacn(int universe, std::uint8_t sequence, std::span<const std::uint8_t> data,
                                          std::span<const std::uint8_t> cid, std::string_view sourceName,
                                          std::uint8_t priority, bool terminated);
};

}  // namespace qv
