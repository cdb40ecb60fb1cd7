#pragma once
// The addresses at which the web app answers, as the headless server names them when it starts:
// one "Web-App: http://<address>:<port>/" line per address the listener is bound to; a listener
// on every address lists the machine's own interface addresses instead.
//
//   for (const auto& line : WebAppAddresses::current()) std::fprintf(stderr, "%s\n", line.c_str());
#include <cstdint>
#include <string>
#include <vector>

namespace qv::WebAppAddresses {

// `listening`: the addresses the listener is bound to, an empty text standing for every address;
// `machine`: this machine's interface addresses (IPv4 or IPv6 literals). IPv6 addresses are put in
// brackets; each address is named once.
std::vector<std::string> lines(std::uint16_t port, const std::vector<std::string>& listening,
                               const std::vector<std::string>& machine);

// The addresses of the interfaces that are up, in kernel order: IPv4 first, then IPv6 without the
// link-local ones (a browser cannot reach those without naming the adapter).
std::vector<std::string> machineAddresses();

// The lines for the running web server (main queue); none while it does not listen.
std::vector<std::string> current();

}  // namespace qv::WebAppAddresses
