#pragma once
// The online peers of this computer's Tailscale network, read from the tool's "status --json"
// output. Blocking: run off the main queue.
//
//   for (const auto& [host, name] : TailscalePeers::list()) probe(host, ...);
#include <string>
#include <utility>
#include <vector>

namespace qv {

class TailscalePeers {
public:
    TailscalePeers() = delete;

    using Peer = std::pair<std::string, std::string>;  // host, name

    // Where the tool may be installed; the first executable file is used.
    static const std::vector<std::string>& toolPaths();
    static constexpr int toolTimeoutSeconds = 4;

    // Runs the tool; an empty list without a tool, without output in time, or with unreadable output.
    static std::vector<Peer> list();
    // The peers of one output: online ones with a DNS name or an IPv4 address.
    static std::vector<Peer> parse(const std::string& output);
};

}  // namespace qv
