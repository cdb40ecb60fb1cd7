#pragma once
// Dotted IPv4 texts ("192.168.1.1"): the only host form the socket layer accepts. No name
// resolution and no short forms ("10.0.0" is not an address).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::DottedIPv4 {

// The address in network byte order, or nothing when the text is not four dotted decimals.
std::optional<std::uint32_t> parse(std::string_view text);
// Four decimal numbers joined with dots, from an address in network byte order.
std::string format(std::uint32_t networkOrder);

}  // namespace qv::DottedIPv4
