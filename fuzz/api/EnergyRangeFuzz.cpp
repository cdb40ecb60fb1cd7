// The range of an energy query ("von", "bis", "tag" of "/api/lastgang"), three lines of input.
// It may not crash or overflow; an accepted range ends after it starts, not after now + 60 s, and
// is at most the allowed days and an hour long.

#include "FuzzSupport.h"

#include <algorithm>
#include <map>
#include "Quorvantis/api/WebAPIEnergy.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    return {bytes("1768467600\n1768471200\n"), bytes("\n\ngestern"), bytes("2026-01-15\n2026-01-16\nheute"),
            bytes("-1e300\n1e300\n"), bytes("nan\ninf\n"), bytes("2026-13-45\n99999999999\ngestern"),
            bytes("0x10\n+5.\n")};
}

}  // namespace qv::fuzz

using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> query;
    const char* names[] = {"von", "bis", "tag"};
    std::size_t start = 0;
    for (const char* name : names) {
        if (start > input.size()) break;
        const auto end = std::min(input.find('\n', start), input.size());
        if (end > start) query[name] = input.substr(start, end - start);
        start = end + 1;
    }
    const auto now = qv::Clock::WallTime(std::chrono::seconds(1'768'467'600));
    if (const auto range = qv::WebAPIEnergy::energyRange(query, 62, now)) {
        require(range->second > range->first, "Bereich endet nach dem Anfang");
        require(range->second <= now + std::chrono::seconds(60), "Ende höchstens eine Minute nach jetzt");
        require(qv::toSeconds(range->second - range->first) <= 62 * 86'400 + 3'600, "höchstens 62 Tage und eine Stunde");
    }
    return 0;
}
