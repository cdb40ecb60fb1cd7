// ICMP echo replies as the ping socket hands them over, with or without the IPv4 header in front.
// A reply is ours only with type 0 and our identifier, the same with a header as without one;
// the checksum of a message that carries its own checksum is zero; our own request, answered,
// is recognised with its sequence number.

#include "FuzzSupport.h"
#include "NetCore/net/Ping.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    auto reply = [](std::uint16_t identifier, std::uint16_t sequence, bool header) {
        Bytes icmp = Ping::echoRequest(identifier, sequence);
        icmp[0] = 0;  // echo reply
        icmp[2] = icmp[3] = 0;
        const std::uint16_t sum = Ping::checksum(icmp);
        icmp[2] = static_cast<std::uint8_t>(sum >> 8);
        icmp[3] = static_cast<std::uint8_t>(sum);
        Bytes out;
        if (header) {
            const Bytes ip{0x45, 0, 0, 45, 0, 0, 0x40, 0, 64, 1, 0, 0, 10, 0, 0, 7, 10, 0, 0, 1};
            out.insert(out.end(), ip.begin(), ip.end());
        }
        out.insert(out.end(), icmp.begin(), icmp.end());
        // The data provider takes the identifier from the end, its last byte as the high one.
        out.push_back(static_cast<std::uint8_t>(identifier));
        out.push_back(static_cast<std::uint8_t>(identifier >> 8));
        return out;
    };
    Bytes unreachable{3, 1, 0, 0, 0, 0, 0, 0, 0x34, 0x12};
    return {reply(0x1234, 7, false), reply(0xBEEF, 65535, true), unreachable};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto identifier = provider.ConsumeIntegral<std::uint16_t>();
    const auto datagram = provider.ConsumeRemainingBytes<std::uint8_t>();

    const auto sequence = Ping::replySequence(datagram, identifier);
    require(Ping::ownReply(datagram, identifier) == sequence.has_value(), "Ping: eigene Antwort genau mit Sequenznummer");

    // The same ICMP message behind a 20-byte IPv4 header.
    qv::fuzz::Bytes withHeader{0x45, 0, 0, 0, 0, 0, 0, 0, 64, 1, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
    withHeader.insert(withHeader.end(), datagram.begin(), datagram.end());
    const auto behindHeader = Ping::replySequence(withHeader, identifier);
    if (datagram.empty() || (datagram[0] >> 4) != 4)
        require(behindHeader == sequence, "Ping: mit und ohne IPv4-Kopf gleich");
    if (behindHeader) {
        require(datagram.size() >= 8 && datagram[0] == 0 && ((datagram[4] << 8) | datagram[5]) == identifier &&
                    *behindHeader == ((datagram[6] << 8) | datagram[7]),
                "Ping: nur Echo-Antworten mit unserer Kennung");
    }

    // A message of even length with its checksum appended sums to zero.
    if (datagram.size() % 2 == 0) {
        auto checked = datagram;
        const std::uint16_t sum = Ping::checksum(datagram);
        checked.push_back(static_cast<std::uint8_t>(sum >> 8));
        checked.push_back(static_cast<std::uint8_t>(sum));
        const std::uint16_t again = Ping::checksum(checked);
        require(again == 0 || again == 0xFFFF, "Ping: Prüfsumme über die Nachricht mit Prüfsumme ist null");
    }

    // Our own request for this identifier, answered by the host, is recognised.
    const auto requestSequence = static_cast<std::uint16_t>(datagram.size() * 257);
    auto request = Ping::echoRequest(identifier, requestSequence);
    require(Ping::checksum(request) == 0, "Ping: Anfrage mit gültiger Prüfsumme");
    request[0] = 0;
    require(Ping::replySequence(request, identifier) == requestSequence, "Ping: Antwort auf die eigene Anfrage erkannt");
    return 0;
}
