// PTP datagrams that name the grandmaster: version 2 Announce and version 1 Sync.

#include "FuzzSupport.h"
#include "NetCore/protocols/PTP.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    Bytes announce(64, 0);
    announce[0] = 0x0B;  // Announce
    announce[1] = 0x02;  // version 2
    announce[3] = 64;
    announce[4] = 1;     // domain
    for (std::size_t i = 0; i < 8; ++i) announce[20 + i] = static_cast<std::uint8_t>(0xA0 + i);
    announce[47] = 128;  // priority 1
    announce[48] = 6;    // clock class
    announce[52] = 128;  // priority 2
    for (std::size_t i = 0; i < 8; ++i) announce[53 + i] = static_cast<std::uint8_t>(0xB0 + i);
    Bytes sync(124, 0);
    sync[1] = 1;   // version 1
    sync[3] = 1;
    const std::string subdomain = "_DFLT";
    std::copy(subdomain.begin(), subdomain.end(), sync.begin() + 4);
    sync[20] = 1;  // event message
    sync[32] = 0;  // Sync
    return {announce, sync};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    if (const auto announcement = PTP::parse(input))
        require(announcement->version == 1 || announcement->version == 2, "PTP: Version 1 oder 2");
    require(PTP::hex(input, ":").size() == (size == 0 ? 0 : 3 * size - 1), "PTP: zwei Ziffern je Byte");
    return 0;
}
