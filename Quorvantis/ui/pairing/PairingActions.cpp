#include "Quorvantis/ui/pairing/PairingActions.h"

namespace qv {

PairingActions& PairingActions::standard() {
    static PairingActions actions{
        PairLinkData::probe,
        [](const std::string& url) -> Parsed {
            auto parsed = PairLinkData::parse(url);
            if (auto* link = std::get_if<PairLinkData::Link>(&parsed)) return std::move(*link);
            return std::get<PairLinkData::PairError>(parsed).message;
        },
        PairLinkData::pair,
    };
    return actions;
}

}  // namespace qv
