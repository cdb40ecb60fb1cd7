#pragma once
// Tailscale on this machine: the tool's place, this machine's tailnet name and address, whether it
// is online, its online peers, the certificate domains, and whether "tailscale serve" proxies HTTPS
// to the web server. The tool runs through ProcessRunner with a time-out, never on the main queue.
// A machine without the tool simply has no Tailscale (no `cliPath`, no error text).
//
//   runInBackground([port] { return TailscaleInfo::detect(port); }, [](TailscaleInfo t) { ... });
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

struct TailscaleInfo {
    std::optional<std::string> ip;
    std::optional<std::string> dnsName;
    bool serveHTTPS = false;
    std::optional<std::string> cliPath;
    std::optional<bool> online;
    std::vector<std::string> peersOnline;
    std::vector<std::string> certDomains;

    bool operator==(const TailscaleInfo&) const = default;

    // Where the tool is looked for, in this order.
    static const std::vector<std::string>& candidatePaths();
    static std::optional<std::string> findTool(const std::vector<std::string>& candidates = candidatePaths());

    // Runs the tool (standard output and error together); none when it cannot start. A run ended by
    // a signal (the time-out's or another) gets "\n(abgebrochen nach <s> s)" appended.
    static std::optional<std::string> run(const std::string& path, const std::vector<std::string>& arguments,
                                          int timeoutSeconds = 15);

    // The first address in 100.64.0.0/10 of the given IPv4 texts (in the interfaces' order).
    static std::optional<std::string> tailscaleAddress(const std::vector<std::string>& ipv4Addresses);
    // The same for this machine's interfaces.
    static std::optional<std::string> currentIP();

    // Applies the text of "status --json" to `info` (name, online, lists, and the address when
    // none was found on the interfaces). An unreadable status leaves them absent and empty.
    static void applyStatus(TailscaleInfo& info, const std::optional<std::string>& statusText);
    // "serve status --json" mentions the web server's port on the loopback address.
    static bool servesPort(const std::optional<std::string>& serveText, std::uint16_t port);

    // The full detection for a web server on `port`; blocking (runs the tool up to twice).
    static TailscaleInfo detect(std::uint16_t port, const std::vector<std::string>& candidates = candidatePaths());

    // The form mirrored to clients ("installed" instead of the path), and back.
    nlohmann::json mirrorJSON() const;
    static std::optional<TailscaleInfo> fromMirrorJSON(const nlohmann::json& value);
};

}  // namespace qv
