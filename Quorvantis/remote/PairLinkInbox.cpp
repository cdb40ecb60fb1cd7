#include "Quorvantis/remote/PairLinkInbox.h"

#include "Quorvantis/base/UUIDText.h"

namespace qv {

PairLinkInbox& PairLinkInbox::shared() {
    static PairLinkInbox inbox;
    return inbox;
}

void PairLinkInbox::open(const std::string& url) {
    auto result = PairLinkData::parse(url);
    if (auto* link = std::get_if<PairLinkData::Link>(&result)) {
        pending_ = Pending{UUIDText::random(), std::move(*link)};
        error_.reset();
    } else {
        error_ = std::get<PairLinkData::PairError>(result).message;
    }
    changed();
}

void PairLinkInbox::clearPending() {
    pending_.reset();
    changed();
}

void PairLinkInbox::clearError() {
    error_.reset();
    changed();
}

void PairLinkInbox::changed() {
    if (onChange) onChange();
}

}  // namespace qv
