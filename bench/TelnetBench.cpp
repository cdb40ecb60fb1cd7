// Telnet line reader: cleaning and splitting a console's System Monitor output as it arrives in
// reads of up to 64 KiB.
#include "NetCore/telnet/TelnetReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// About 1 MB of console output: uptime-stamped lines, colour codes, now and then telnet
// negotiation and a line cut between two reads.
std::vector<std::uint8_t> consoleStream() {
    const std::string esc = "\x1b";
    const std::string lines[] = {
        "19h01m13.136s   ROOT : tester 1 CMD INPUT : Clear",
        "19h01m13.201s   ROOT : tester 1 CMD INPUT : Store Group 1",
        "19h01m14.000s MainDraw : UI_COLOR_WINDOW::update_items = 3",
        esc + "[32m19h01m15.500s   ROOT : Show saved by Velko" + esc + "[0m",
        "19h01m16.010s MANET : SM_STATION_TIMEOUT  PU6 192.168.0.126(NPU)",
        "19h01m17.777s   ROOT :    8 :   508 Fix ,  8193 Cha",
        "\t19h01m18.000s   ROOT : Bühne links: Dimmer 1 Thru 24 At 100",
    };
    std::string text;
    std::size_t n = 0;
    while (text.size() < 1'000'000) {
        if (n % 97 == 0) text += "\xFF\xFD\x18\xFF\xFB\x01";
        if (n % 211 == 0) text += "\xFF\xFA\x18\x01\xFF\xF0";
        text += lines[n % std::size(lines)];
        text += "\r\n";
        ++n;
    }
    return {text.begin(), text.end()};
}

}  // namespace

static void BM_TelnetFeedConsoleStream(benchmark::State& state) {
    const auto stream = consoleStream();
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    std::size_t lines = 0;
    qv::TelnetReader reader("127.0.0.1", 1, [&](const std::string& text, qv::Clock::WallTime) {
        lines += !text.empty();
    }, nullptr);
    const auto at = qv::Clock::WallTime();
    for (auto _ : state) {
        for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
            const std::size_t size = std::min(chunk, stream.size() - offset);
            reader.feed(std::span<const std::uint8_t>(stream.data() + offset, size), at);
        }
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
// 64 KiB reads as the reader does them, and small reads of a slow link.
BENCHMARK(BM_TelnetFeedConsoleStream)->Arg(65536)->Arg(1460);
