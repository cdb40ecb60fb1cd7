// The server's side of "patch.replace": a client sends its whole patch after each of its changes.
#include <nlohmann/json.hpp>

#include "Quorvantis/base/RemoteStateJSON.h"
#include "Quorvantis/patch/PatchStore.h"
#include "Quorvantis/remote/RemoteActions.h"

namespace qv {

void PatchStore::registerReplaceAction() {
    RemoteActions::handlers()[replaceAction] = [](const std::string& payload, RemoteActions::Answer answer) {
        try {
            auto saved = Saved::fromJSON(RemoteStateJSON::decode(payload));
            // A payload that does not read leaves the server's patch as it is.
            if (!saved) throw RemoteDecodingError("Der gesendete Patch ist nicht lesbar.");
            PatchStore::shared().replaceFromClient(std::move(*saved));
        } catch (...) {
            answer(std::nullopt, std::current_exception());
            return;
        }
        answer(RemoteOK{}.encode(), nullptr);
    };
}

}  // namespace qv
