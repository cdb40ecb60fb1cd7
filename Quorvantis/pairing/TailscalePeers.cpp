#include "Quorvantis/pairing/TailscalePeers.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Quorvantis/remote/NearbyDevice.h"
#include "Quorvantis/pairing/NearbyDevices.h"

namespace qv {

const std::vector<std::string>& TailscalePeers::toolPaths() {
    static const std::vector<std::string> paths{"/usr/bin/tailscale", "/usr/local/bin/tailscale", "/usr/sbin/tailscale"};
    return paths;
}

std::vector<TailscalePeers::Peer> TailscalePeers::list() {
    for (const auto& path : toolPaths()) {
        if (::access(path.c_str(), X_OK) != 0) continue;
        const auto output = NearbyDevices::output(path, {"status", "--json"}, toolTimeoutSeconds);
        if (!output || output->empty()) return {};
        return parse(*output);
    }
    return {};
}

std::vector<TailscalePeers::Peer> TailscalePeers::parse(const std::string& output) {
    const auto json = nlohmann::json::parse(output, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return {};
    const auto peers = json.find("Peer");
    if (peers == json.end() || !peers->is_object()) return {};
    for (const auto& peer : *peers)
        if (!peer.is_object()) return {};

    std::vector<Peer> list;
    for (const auto& peer : *peers) {
        const auto online = peer.find("Online");
        if (online == peer.end() || !online->is_boolean() || !online->get<bool>()) continue;
        const auto dns = peer.find("DNSName");
        std::string host = NearbyDevice::trimDots(dns != peer.end() && dns->is_string() ? dns->get<std::string>() : "");
        if (host.empty()) {
            const auto ips = peer.find("TailscaleIPs");
            if (ips != peer.end() && ips->is_array())
                for (const auto& ip : *ips)
                    if (ip.is_string() && ip.get<std::string>().find(':') == std::string::npos) {
                        host = ip.get<std::string>();
                        break;
                    }
        }
        if (host.empty()) continue;
        const auto hostName = peer.find("HostName");
        list.emplace_back(host, hostName != peer.end() && hostName->is_string() ? hostName->get<std::string>() : host);
    }
    return list;
}

}  // namespace qv
