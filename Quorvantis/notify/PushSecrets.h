#pragma once
// The channel secrets of the push settings ("push.v1") stay on the server: a client never receives
// them, so the record it writes holds only what was typed on the client. When a client writes the
// record, a secret that arrives empty keeps the server's value, a secret that arrives filled
// replaces it, and a secret named in "clearedSecrets" (a list of field names, never stored) is
// removed, so that a token can also be taken away from a client, not only replaced.
//
//   qv::PushSecrets::registerServerMerge();   // at start-up, not in client mode
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace qv {

class PushSecrets {
public:
    PushSecrets() = delete;

    // "ntfyTopic", "ntfyToken", "pushoverToken", "pushoverUser", "telegramToken", "telegramChat",
    // "webhookURL".
    static const std::vector<std::string>& fields();
    // The record to store: `incoming` with its secrets resolved against `current` (both records as
    // JSON objects; anything else counts as an empty record).
    static nlohmann::json merge(const nlohmann::json& incoming, const nlohmann::json& current);
    // Installs the merge as the server's check of "push.v1" writes from clients.
    static void registerServerMerge();
};

}  // namespace qv
