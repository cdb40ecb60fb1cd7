// DHCP messages seen on the show network.

#include "FuzzSupport.h"
#include "NetCore/protocols/DHCP.h"

namespace qv::fuzz {
namespace {

// A BOOTP message with the magic cookie and these DHCP options (code, value) and the end option.
Bytes message(std::uint8_t op, std::vector<std::pair<std::uint8_t, Bytes>> options) {
    Bytes out(240, 0);
    out[0] = op;
    out[1] = 1;  // Ethernet
    out[2] = 6;
    out[4] = 0x12;
    out[7] = 0x78;
    const std::uint8_t yourIP[4] = {10, 0, 0, 42};
    std::copy(yourIP, yourIP + 4, out.begin() + 16);
    const std::uint8_t mac[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    std::copy(mac, mac + 6, out.begin() + 28);
    const std::uint8_t cookie[4] = {99, 130, 83, 99};
    std::copy(cookie, cookie + 4, out.begin() + 236);
    for (const auto& [code, value] : options) {
        out.push_back(code);
        out.push_back(static_cast<std::uint8_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    }
    out.push_back(255);
    return out;
}

}  // namespace

std::vector<Bytes> seeds() {
    return {message(1, {{53, {1}}, {12, bytes("pult-foh")}}),
            message(2, {{53, {2}}, {54, {10, 0, 0, 1}}, {1, {255, 255, 255, 0}}, {3, {10, 0, 0, 1}},
                        {6, {10, 0, 0, 1, 8, 8, 8, 8}}, {51, {0, 0, 0x0E, 0x10}}}),
            message(2, {{53, {5}}, {0, {}}, {54, {10, 0, 0, 1}}})};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto message = DHCP::parse(std::span<const std::uint8_t>(data, size))) {
        require(DHCP::messageType(DHCP::rawValue(message->type)) == message->type, "DHCP: gültiger Nachrichtentyp");
        (void)DHCP::label(message->type);
        require(message->clientMAC.empty() || message->clientMAC.size() % 3 == 2, "DHCP: MAC als Bytepaare");
    }
    return 0;
}
