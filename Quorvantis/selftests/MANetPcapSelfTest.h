#pragma once
// Replay of a recorded MA-Net capture ("--selftest-manet <datei> [--watch 1.5,1.6]"): every MA-Net
// datagram of a classic pcap file goes through the live receive path (packet accumulator, the
// announcement and MA-Net2 DMX readers, the health engine's sessions, in dry-run), and the suite
// prints the stations, sessions, stations outside a session, received universes and a DMX summary.
// With a watch list it prints every change of the watched DMX channels with the seconds since the
// first UDP datagram of the file. A diagnostic: it prints no verdict.
//
//   MANetPcapSelfTest::run("show.pcap", MANetPcapSelfTest::parseWatch("1.5,64.512", std::cout));
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class MANetPcapSelfTest {
public:
    struct Watch {
        int universe = 0;  // MA-Net2 universe number
        int channel = 0;   // 1-512
        bool operator==(const Watch&) const = default;
    };

    // The "--watch" list: entries split at ",", pieces at "."; empty and non-decimal pieces are
    // dropped and an entry is kept with exactly two numbers. A channel outside 1-512 is refused
    // with a "FEHL " line on `out` and not watched.
    static std::vector<Watch> parseWatch(std::string_view text, std::ostream& out);

    static void run(const std::string& path, const std::vector<Watch>& watch, std::ostream& out);
};

}  // namespace qv
