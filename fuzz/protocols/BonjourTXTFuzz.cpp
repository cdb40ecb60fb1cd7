// TXT records of Bonjour services announced by any device of the show network, and the service
// records a server mirrors to its clients. Every pair read has a key and a value, and a service
// read back from its own JSON form is the same service.

#include "FuzzSupport.h"
#include "Quorvantis/network/BonjourBrowser.h"

#include <nlohmann/json.hpp>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    Bytes txt;
    for (std::string_view entry : {"vers=12", "x=yz", "abc", "k==v"}) {
        txt.push_back(static_cast<std::uint8_t>(entry.size()));
        txt.insert(txt.end(), entry.begin(), entry.end());
    }
    const BonjourBrowser::Service service{"_ndi._tcp.", "Kamera", "k.local", {"10.0.0.3"}, {{"a", "b"}}, 5960};
    return {txt, Bytes{0, 3, 'a', '=', 'b'}, bytes(BonjourBrowser::toJSON(service).dump())};
}

}  // namespace qv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qv::BonjourBrowser;
    const auto pairs = BonjourBrowser::parseTXT(std::span<const std::uint8_t>(data, size));
    for (const auto& [key, value] : pairs) qv::fuzz::require(!key.empty() && !value.empty(), "TXT: Schlüssel und Wert");
    const auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    if (const auto service = BonjourBrowser::serviceFromJSON(json))
        qv::fuzz::require(BonjourBrowser::serviceFromJSON(BonjourBrowser::toJSON(*service)) == service,
                          "Bonjour-Dienst: Hin- und Rückweg");
    return 0;
}
