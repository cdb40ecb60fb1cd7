#include "Quorvantis/web/TailscaleInfo.h"

#include "NetCore/interfaces/ProcessRunner.h"
#include "core/foundation/UTF8Text.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

std::vector<long long> tailscaleDottedNumbers(const std::string& text) {
    std::vector<long long> numbers;
    std::string piece;
    const auto flush = [&] {
        if (!piece.empty() && piece.size() <= 9 &&
            std::all_of(piece.begin(), piece.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; }))
            numbers.push_back(std::stoll(piece));
        piece.clear();
    };
    for (const char ch : text) {
        if (ch == '.') flush();
        else piece += ch;
    }
    flush();
    return numbers;
}

std::optional<std::string> tailscaleText(const nlohmann::json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::vector<std::string> tailscaleTextList(const nlohmann::json& o, const char* key) {
    std::vector<std::string> out;
    const auto it = o.find(key);
    if (it == o.end() || !it->is_array()) return out;
    for (const auto& item : *it) {
        if (!item.is_string()) return {};
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace

const std::vector<std::string>& TailscaleInfo::candidatePaths() {
    static const std::vector<std::string> paths{"/usr/local/bin/tailscale", "/opt/homebrew/bin/tailscale",
                                                "/Applications/Tailscale.app/Contents/MacOS/Tailscale",
                                                "/usr/bin/tailscale"};
    return paths;
}

std::optional<std::string> TailscaleInfo::findTool(const std::vector<std::string>& candidates) {
    for (const auto& path : candidates)
        if (::access(path.c_str(), X_OK) == 0) return path;
    return std::nullopt;
}

std::optional<std::string> TailscaleInfo::run(const std::string& path, const std::vector<std::string>& arguments,
                                              int timeoutSeconds) {
    const auto result = ProcessRunner::run(path, arguments, std::chrono::seconds(timeoutSeconds), true);
    if (!result.started) return std::nullopt;
    std::string text = repairedUTF8(result.output);
    if (result.timedOut || !result.exitCode)
        text += "\n(abgebrochen nach " + std::to_string(timeoutSeconds) + " s)";
    return text;
}

std::optional<std::string> TailscaleInfo::tailscaleAddress(const std::vector<std::string>& ipv4Addresses) {
    for (const auto& address : ipv4Addresses) {
        const auto numbers = tailscaleDottedNumbers(address);
        if (numbers.size() == 4 && numbers[0] == 100 && numbers[1] >= 64 && numbers[1] <= 127) return address;
    }
    return std::nullopt;
}

std::optional<std::string> TailscaleInfo::currentIP() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::vector<std::string> addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) addresses.emplace_back(text);
    }
    ::freeifaddrs(list);
    return tailscaleAddress(addresses);
}

void TailscaleInfo::applyStatus(TailscaleInfo& info, const std::optional<std::string>& statusText) {
    info.dnsName.reset();
    info.online.reset();
    info.peersOnline.clear();
    info.certDomains.clear();
    if (!statusText) return;
    const auto status = nlohmann::json::parse(*statusText, nullptr, false);
    if (!status.is_object()) return;
    const auto self = status.find("Self");
    if (self == status.end() || !self->is_object()) return;
    auto name = tailscaleText(*self, "DNSName");
    if (!name || name->empty()) return;
    if (name->back() == '.') name->pop_back();
    info.dnsName = name;
    const auto onlineIt = self->find("Online");
    const bool selfOnline = onlineIt != self->end() && onlineIt->is_boolean() && onlineIt->get<bool>();
    info.online = selfOnline && tailscaleText(status, "BackendState") == std::optional<std::string>("Running");
    info.certDomains = tailscaleTextList(status, "CertDomains");
    if (const auto peers = status.find("Peer"); peers != status.end() && peers->is_object()) {
        for (const auto& [key, peer] : peers->items()) {
            if (!peer.is_object()) continue;
            const auto on = peer.find("Online");
            const auto host = tailscaleText(peer, "HostName");
            if (host && on != peer.end() && on->is_boolean() && on->get<bool>()) info.peersOnline.push_back(*host);
        }
        std::sort(info.peersOnline.begin(), info.peersOnline.end());
    }
    if (!info.ip)
        for (const auto& address : tailscaleTextList(*self, "TailscaleIPs"))
            if (address.find('.') != std::string::npos) {
                info.ip = address;
                break;
            }
}

bool TailscaleInfo::servesPort(const std::optional<std::string>& serveText, std::uint16_t port) {
    if (!serveText) return false;
    const std::string p = std::to_string(port);
    return serveText->find("127.0.0.1:" + p) != std::string::npos || serveText->find("localhost:" + p) != std::string::npos;
}

TailscaleInfo TailscaleInfo::detect(std::uint16_t port, const std::vector<std::string>& candidates) {
    TailscaleInfo info;
    info.ip = currentIP();
    const auto tool = findTool(candidates);
    if (!tool) return info;
    applyStatus(info, run(*tool, {"status", "--json"}));
    info.serveHTTPS = servesPort(run(*tool, {"serve", "status", "--json"}), port);
    info.cliPath = tool;
    return info;
}

nlohmann::json TailscaleInfo::mirrorJSON() const {
    nlohmann::json o;
    o["installed"] = cliPath.has_value();
    if (ip) o["ip"] = *ip;
    if (dnsName) o["dnsName"] = *dnsName;
    o["serveHTTPS"] = serveHTTPS;
    if (online) o["online"] = *online;
    o["peersOnline"] = peersOnline;
    o["certDomains"] = certDomains;
    return o;
}

std::optional<TailscaleInfo> TailscaleInfo::fromMirrorJSON(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto installed = value.find("installed");
    const auto serve = value.find("serveHTTPS");
    if (installed == value.end() || !installed->is_boolean() || serve == value.end() || !serve->is_boolean())
        return std::nullopt;
    for (const char* key : {"peersOnline", "certDomains"})
        if (!value.contains(key) || !value[key].is_array()) return std::nullopt;
    TailscaleInfo info;
    info.ip = tailscaleText(value, "ip");
    info.dnsName = tailscaleText(value, "dnsName");
    info.serveHTTPS = serve->get<bool>();
    if (const auto on = value.find("online"); on != value.end() && on->is_boolean()) info.online = on->get<bool>();
    info.peersOnline = tailscaleTextList(value, "peersOnline");
    info.certDomains = tailscaleTextList(value, "certDomains");
    if (installed->get<bool>()) info.cliPath = "(Server)";
    return info;
}

}  // namespace qv
