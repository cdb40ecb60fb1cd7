// The Tailscale tool's answers ("status --json", "serve status --json") and the Tailscale record a
// server mirrors to its clients. Whatever the text, reading it fails nothing, a name loses its
// final dot, the peers are sorted, and what a server mirrors reads back as the same record.

#include "FuzzSupport.h"
#include "Quorvantis/web/TailscaleInfo.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const nlohmann::json status = {
        {"BackendState", "Running"},
        {"Self", {{"DNSName", "pi.tail1234.ts.net."}, {"Online", true}, {"TailscaleIPs", {"fd7a:115c:a1e0::1", "100.101.102.103"}}}},
        {"CertDomains", {"pi.tail1234.ts.net"}},
        {"Peer", {{"nodekey:1", {{"HostName", "laptop"}, {"Online", true}}}, {"nodekey:2", {{"HostName", "alt"}, {"Online", false}}}}}};
    TailscaleInfo info;
    info.cliPath = "/usr/bin/tailscale";
    TailscaleInfo::applyStatus(info, status.dump());
    info.serveHTTPS = true;
    return {bytes(status.dump()), bytes(info.mirrorJSON().dump()),
            bytes(R"({"TCP":{"443":{"HTTPS":true}},"Web":{"pi:443":{"Handlers":{"/":{"Proxy":"http://127.0.0.1:8470"}}}}})"),
            bytes(R"({"Self":{"DNSName":".","Online":"yes"},"Peer":[1,2]})")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = qv::fuzz::text({data, size});
    TailscaleInfo info;
    info.cliPath = "/usr/bin/tailscale";
    TailscaleInfo::applyStatus(info, text);
    // The tool writes its name as a full domain ("pi.tail1234.ts.net."): the one final dot goes.
    if (info.dnsName) {
        const auto status = nlohmann::json::parse(text);
        const auto& given = status["Self"]["DNSName"];
        require(given == *info.dnsName + "." || (given == *info.dnsName && !info.dnsName->ends_with('.')),
                "Tailscale: Name ohne den Punkt am Ende");
    }
    require(std::is_sorted(info.peersOnline.begin(), info.peersOnline.end()), "Tailscale: Gegenstellen sortiert");
    info.serveHTTPS = TailscaleInfo::servesPort(text, 8470);
    // The server mirrors the record; the client reads it back.
    const auto mirrored = TailscaleInfo::fromMirrorJSON(nlohmann::json::parse(info.mirrorJSON().dump()));
    info.cliPath = "(Server)";
    require(mirrored == info, "Tailscale: gespiegelter Datensatz hin und zurück");
    // A server's mirrored record as the client reads it.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (const auto read = TailscaleInfo::fromMirrorJSON(json))
        require(TailscaleInfo::fromMirrorJSON(nlohmann::json::parse(read->mirrorJSON().dump())) == read,
                "Tailscale: Datensatz des Servers hin und zurück");
    return 0;
}
