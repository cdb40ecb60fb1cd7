#include "NetCore/net/DottedIPv4.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace qv::DottedIPv4 {

std::optional<std::uint32_t> parse(std::string_view text) {
    // inet_pton wants a terminated string and accepts exactly the four-part dotted form.
    if (text.size() > 15) return std::nullopt;
    const std::string copy(text);
    in_addr address{};
    if (::inet_pton(AF_INET, copy.c_str(), &address) != 1) return std::nullopt;
    return address.s_addr;
}

std::string format(std::uint32_t networkOrder) {
    const std::uint32_t host = ntohl(networkOrder);
    return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 0xFF) + "." +
           std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF);
}

}  // namespace qv::DottedIPv4
