// NTP packets seen on the network and requests to our own time server. An answer of our server
// reads back as a server packet carrying the times it was given, and a time stamp reads back as
// the time it was written from (1968 to 2104).

#include "FuzzSupport.h"
#include "NetCore/protocols/NTP.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace qv::fuzz {
namespace {

Bytes request(std::uint8_t first) {
    Bytes out(NTP::headerSize, 0);
    out[0] = first;
    const auto sent = NTP::bytes(NTP::Time(std::chrono::seconds(1767225600)));
    std::copy(sent.begin(), sent.end(), out.begin() + 40);
    return out;
}

}  // namespace

std::vector<Bytes> seeds() {
    const auto answer = NTP::reply(request(0x23), NTP::Time(std::chrono::seconds(1767225600)),
                                   NTP::Time(std::chrono::seconds(1767225601)), 2);
    return {request(0x23), request(0x1B), Bytes(answer->begin(), answer->end())};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    if (const auto packet = NTP::parse(input))
        require(packet->mode >= 1 && packet->mode <= 5 && packet->stratum >= 0 && packet->stratum <= 255,
                "NTP: Modus 1 bis 5, Stratum 0 bis 255");
    for (std::size_t offset = 0; offset <= size; offset += 8) (void)NTP::time(input, offset);

    FuzzedDataProvider provider(data, size);
    // Nanoseconds since 1970, up to early 2104.
    const auto nanos = provider.ConsumeIntegralInRange<std::int64_t>(0, 4'227'000'000LL * 1'000'000'000LL);
    const auto stratum = provider.ConsumeIntegral<std::uint8_t>();
    const auto rest = provider.ConsumeRemainingBytes<std::uint8_t>();
    const NTP::Time now{std::chrono::nanoseconds(nanos)};
    const auto stamp = NTP::bytes(now);
    if (stamp[0] | stamp[1] | stamp[2] | stamp[3])  // a zero seconds field means "no time"
        require(NTP::time(stamp, 0) == now, "NTP: Zeitstempel hin und zurück");

    if (const auto answer = NTP::reply(rest, now - std::chrono::milliseconds(1), now, stratum)) {
        const auto packet = NTP::parse(*answer);
        require(packet && packet->mode == 4 && packet->stratum == stratum, "NTP: unsere Antwort ist ein Serverpaket");
        if (stamp[0] | stamp[1] | stamp[2] | stamp[3])
            require(packet->transmit == now, "NTP: Sendezeit der Antwort");
    }
    return 0;
}
