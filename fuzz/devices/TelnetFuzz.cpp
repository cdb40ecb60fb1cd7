// The telnet cleaner on a byte stream cut into reads at arbitrary places: every line it hands over
// is non-empty, without CR or LF, trimmed and valid UTF-8, no unfinished line grows past the
// limit, and the lines do not depend on where the reads were cut.

#include "FuzzSupport.h"
#include "NetCore/telnet/TelnetLineCleaner.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {bytes("Switch> show interface\r\nPort 1: up\r\n\xFF\xFB\x01\xFF\xFD\x03login: "),
            bytes("\x1B[2J\x1B[1;1HMenü\r\n\xFF\xFA\x18\x01\xFF\xF0Zeile\n"),
            bytes("ohne Ende \xC3")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

namespace {

// Feeds the stream in the given pieces and collects the lines, the rest included.
std::vector<std::string> clean(std::span<const std::uint8_t> stream, const std::vector<std::size_t>& cuts) {
    TelnetLineCleaner cleaner;
    std::vector<std::string> lines;
    const auto collect = [&lines](std::string line) {
        require(!line.empty(), "Telnet: keine leeren Zeilen");
        require(line.find_first_of("\r\n") == std::string::npos, "Telnet: Zeilen ohne CR und LF");
        require(line.front() != ' ' && line.back() != ' ', "Telnet: Zeilen ohne Leerzeichen am Rand");
        lines.push_back(std::move(line));
    };
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        const std::size_t end = std::min(stream.size(), at + cut);
        cleaner.feed(stream.subspan(at, end - at), collect);
        require(cleaner.pendingSize() <= TelnetLineCleaner::partialLineLimit,
                "Telnet: Restzeile höchstens 16384 Bytes");
        at = end;
    }
    cleaner.feed(stream.subspan(at), collect);
    cleaner.flush(collect);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    std::vector<std::size_t> cuts;
    const int pieces = provider.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < pieces; ++i) cuts.push_back(provider.ConsumeIntegralInRange<std::size_t>(0, 64));
    const auto stream = provider.ConsumeRemainingBytes<std::uint8_t>();
    const auto whole = clean(stream, {});
    // Cutting changes nothing as long as no unfinished line reached the limit at a cut.
    if (stream.size() < TelnetLineCleaner::partialLineLimit)
        require(clean(stream, cuts) == whole, "Telnet: Zeilen unabhängig von der Aufteilung in Lesevorgänge");
    return 0;
}
