// The classic pcap reader of the capture replays: every record lies inside the input, every
// datagram's payload inside its record, whatever the headers claim.
#include "FuzzSupport.h"
#include "NetCore/capture/ClassicPcapFile.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {sourceFile("tests/fixtures/capture/loopback.pcap"), sourceFile("tests/fixtures/capture/show-network.pcap"),
            sourceFile("tests/fixtures/capture/show-network.pcapng")};
}

}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    const std::span<const std::uint8_t> input(data, size);
    const auto file = ClassicPcapFile::parse(input);
    if (!file) return 0;
    for (const auto& record : file->records) {
        fuzz::require(record.bytes.data() >= data && record.bytes.data() + record.bytes.size() <= data + size,
                      "record outside the input");
        for (std::uint32_t link : {ClassicPcapFile::ethernet, file->linkType}) {
            const auto udp = ClassicPcapFile::udp(record, link);
            if (!udp) continue;
            fuzz::require(udp->payload.data() >= record.bytes.data() &&
                              udp->payload.data() + udp->payload.size() == record.bytes.data() + record.bytes.size(),
                          "payload outside its record");
        }
    }
    return 0;
}
