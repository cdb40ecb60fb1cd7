#include "Quorvantis/shell/WebAppAddresses.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>

#include "Quorvantis/web/TailscaleInfo.h"
#include "Quorvantis/web/WebConfig.h"
#include "Quorvantis/web/WebServer.h"

namespace qv::WebAppAddresses {

std::vector<std::string> lines(std::uint16_t port, const std::vector<std::string>& listening,
                               const std::vector<std::string>& machine) {
    std::vector<std::string> addresses;
    const auto add = [&addresses](const std::string& address) {
        if (!address.empty() && std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    };
    for (const auto& address : listening) {
        if (!address.empty()) add(address);
        else
            for (const auto& own : machine) add(own);
    }
    std::vector<std::string> result;
    for (const auto& address : addresses) {
        const bool v6 = address.find(':') != std::string::npos;
        result.push_back("Web-App: http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/");
    }
    return result;
}

std::vector<std::string> machineAddresses() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::vector<std::string> v4, v6;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP)) continue;
        if (entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) v4.emplace_back(text);
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            if (IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr)) continue;
            char text[INET6_ADDRSTRLEN] = {};
            if (::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) v6.emplace_back(text);
        }
    }
    ::freeifaddrs(list);
    v4.insert(v4.end(), v6.begin(), v6.end());
    return v4;
}

std::vector<std::string> current() {
    const auto& web = WebServer::shared();
    const auto port = web.boundPort();
    if (!web.running() || !port) return {};
    // The addresses the web server binds: loopback alone for a test server, every address when
    // the LAN may reach it, else loopback and the Tailscale address.
    std::vector<std::string> listening{"127.0.0.1"};
    if (!WebServer::loopbackOnly()) {
        if (web.config().allowLAN) listening = {""};
        else if (const auto tailscale = TailscaleInfo::currentIP()) listening.push_back(*tailscale);
    }
    return lines(*port, listening, listening.front().empty() ? machineAddresses() : std::vector<std::string>{});
}

}  // namespace qv::WebAppAddresses
