#include "Quorvantis/powerboards/TovrelindaxMirror.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/powerboards/TovrelindaxRemote.h"
#include "Quorvantis/powerboards/TovrelindaxStore.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/RemoteRegistry.h"

namespace qv {

TovrelindaxMirror::TovrelindaxMirror(TovrelindaxStore& store, Send send) : store_(store), send_(std::move(send)) {
    if (!send_)
        send_ = [](const std::string& action, const std::string& payload, Reply reply) {
            RemoteClient::shared().action(action, payload, std::move(reply));
        };
}

void TovrelindaxMirror::registerMirror() {
    RemoteRegistry::registerMirror(std::make_shared<TovrelindaxMirror>(TovrelindaxStore::shared()));
}

std::string TovrelindaxMirror::remoteSnapshot() { return RemoteStateJSON::encode(toJSON(store_.remoteState())); }

void TovrelindaxMirror::applyRemote(const std::string& bytes) {
    const auto state = remoteStateFromJSON(RemoteStateJSON::decode(bytes));
    for (const auto& mac : store_.applyRemote(state))
        if (historyRequested_.insert(mac).second) requestHistory(mac);
}

void TovrelindaxMirror::requestHistory(const std::string& mac) {
    const std::weak_ptr<TovrelindaxMirror> owner = weak_from_this();
    // The MAC may be asked for again once this request failed; a history that arrives after the
    // board has left the list is ignored by the store.
    const auto failed = [owner, mac] {
        if (const auto mirror = owner.lock()) mirror->historyRequested_.erase(mac);
    };
    std::string payload;
    try {
        payload = RemoteStateJSON::encode(toJSON(TovrelindaxHistoryRequest{mac}));
    } catch (...) {
        historyRequested_.erase(mac);
        return;
    }
    send_(historyAction, payload, [owner, failed](std::optional<std::string> body, std::exception_ptr error) {
        const auto mirror = owner.lock();
        if (!mirror) return;
        if (error || !body) return failed();
        std::optional<TovrelindaxHistoryRemote> history;
        try {
            history = historyRemoteFromJSON(RemoteStateJSON::decode(*body));
        } catch (...) {
            return failed();
        }
        mirror->store_.applyRemoteHistory(*history);
    });
}

}  // namespace qv
