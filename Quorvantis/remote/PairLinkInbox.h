#pragma once
// The last pairing link another program handed over, kept until the user has looked at it. A
// usable link becomes `pending` (with a fresh id, so a sheet already open for an older link is
// replaced) and clears `error`; an unusable one only sets `error` to its German refusal. The pair
// sheet shows `pending`, an alert shows `error`; both are cleared by their view. Main queue.
//
//   PairLinkInbox::shared().onChange = [] { ... redraw ... };
//   PairLinkInbox::shared().open("quorvantis://koppeln?host=…");
#include "Quorvantis/remote/PairLinkData.h"

#include <functional>
#include <optional>
#include <string>

namespace qv {

class PairLinkInbox {
public:
    struct Pending {
        std::string id;  // random UUID text, new for every arriving link
        PairLinkData::Link link;
    };

    static PairLinkInbox& shared();

    void open(const std::string& url);
    const std::optional<Pending>& pending() const { return pending_; }
    const std::optional<std::string>& error() const { return error_; }
    // The sheet has ended; the alert has been seen.
    void clearPending();
    void clearError();

    std::function<void()> onChange;

private:
    void changed();

    std::optional<Pending> pending_;
    std::optional<std::string> error_;
};

}  // namespace qv
