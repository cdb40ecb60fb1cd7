// Pairing links come from other programs and from QR codes: whatever the text, the reader either
// refuses it or gives a link that keeps its promises and reads back the same when written again.

#include "FuzzSupport.h"
#include "Quorvantis/remote/PairLinkData.h"
#include "core/identity/QVPairLink.h"

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    const std::string id = "ad5ff2814e3f09b5b35ebd300fd617d6";
    return {bytes(QVPairLink::make("pi.local", 8470, id, "907135", "server")),
            bytes(QVPairLink::make("sensor.local", 8480, id, "123456", std::nullopt)),
            bytes(QVPairLink::make("a&b=c d", 1, id, "١٢٣٤٥٦", "Bridge")),
            bytes("QUORVANTIS://Koppeln?host=%20x%09&host=y&id=" + id + "&fp=AD5F&code=%20907135&port=+80"),
            bytes("quorvantis://koppeln?host=fe80::1&id=" + id + "&code=907135&port=99999999999999999999999")};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto result = PairLinkData::parse(input);
    const auto* link = std::get_if<PairLinkData::Link>(&result);
    if (!link) {
        require(!std::get<PairLinkData::PairError>(result).message.empty(), "Kopplungslink: Ablehnung ohne Grund");
        return 0;
    }
    require(!link->host.empty() && link->host.find_first_of("/@") == std::string::npos, "Kopplungslink: Adresse");
    require(link->port >= 1 && link->port <= 65535, "Kopplungslink: Port");
    require(link->id.size() == 32 && link->id.find_first_not_of("0123456789abcdef") == std::string::npos,
            "Kopplungslink: Kennung");
    const auto kind = link->kind == PairingStore::Kind::bridge ? "bridge" : "server";
    const auto again = PairLinkData::parse(QVPairLink::make(link->host, link->port, link->id, link->code, kind));
    require(std::holds_alternative<PairLinkData::Link>(again) && std::get<PairLinkData::Link>(again) == *link,
            "Kopplungslink: Hin- und Rückweg");
    return 0;
}
