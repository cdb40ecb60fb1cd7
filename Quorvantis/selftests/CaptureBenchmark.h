#pragma once
// "--bench <datei>": what the MA-Net traffic of a recorded show costs the program. The MA-Net
// datagrams of a classic pcap file go into a private network monitor's accumulator; printed are
// the intake per datagram, its share of one core at 720 datagrams per second, and the median and
// maximum of 30 once-a-second evaluations. A tool: it runs in tool mode, so the private monitor
// never starts receivers, pings or SNMP on the user's configuration, and the health engine is in
// dry-run mode. No checks, no verdict.
#include "NetCore/net/UDPPacket.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class CaptureBenchmark {
public:
    // The MA-Net datagrams of a capture file (ports 29998, 29999, 30020) in file order, with the
    // destination port in the port field; nothing when the file cannot be read as a classic capture.
    static std::optional<std::vector<UDPPacket>> datagrams(const std::string& path);

    static void run(const std::string& path, std::ostream& out);
};

}  // namespace qv
