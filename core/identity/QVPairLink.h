#pragma once
// Pairing links and the Kennung, the short device identifier people compare.
//
//   QVPairLink::make("pi.local", 8470, id, "907135", "server")
//     == "quorvantis://koppeln?host=pi.local&port=8470&id=<id>&fp=<id's first 8>&code=907135&kind=server"
//   QVPairLink::kennung("ad5ff2814e3f09b5b35ebd300fd617d6") == "ad5f-f281"
//
// Names and values are percent-encoded where a URL query needs it; the host names, addresses,
// digits and hex identifiers the system passes come out unchanged. PairLinkData::parse reads it back.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class QVPairLink {
public:
    QVPairLink() = delete;

    static constexpr const char* scheme = "quorvantis";
    static constexpr const char* host = "koppeln";

    // An empty kind still counts as a kind ("&kind=").
    static std::string make(std::string_view host, int port, std::string_view id, std::string_view code,
                            const std::optional<std::string>& kind);
    static std::string kennung(std::string_view id);
    // A query name or value with every byte a URL query item may not hold as "%XX".
    static std::string queryEscaped(std::string_view text);
};

}  // namespace qv
