#pragma once
// What each feature does after a client wrote one of its settings on the server, and which setting
// keys a client may write at all. Main queue only.
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class RemoteConfig {
public:
    RemoteConfig() = delete;

    // An action that cannot use the stored value (it keeps what runs) throws Refused with the German
    // reason, so that the client is never told the setting took effect.
    using Apply = std::function<void(const std::string& key)>;
    // (key prefix, action) in registration order; an empty prefix matches every key.
    static std::vector<std::pair<std::string, Apply>>& appliers();

    // Runs every applier whose prefix begins the key, in registration order; true when one ran.
    // Throws Refused when one of them could not apply the value; the ones after it do not run.
    static bool applied(const std::string& key);
    // A client may write the key when the configuration transfer takes it, it begins with no
    // protected prefix ("web.vapid", "web.sessions", "web.push", "client.", "server.address") and it
    // is shorter than 200 characters.
    static bool writable(const std::string& key);

    // A value a client sends is checked (and may be adapted) before it is stored: the feature that
    // owns the key throws Refused with the German reason, and then nothing is stored.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    using Prepare = std::function<nlohmann::json(const nlohmann::json& value)>;
    // Exact key -> check.
    static std::map<std::string, Prepare>& preparers();
    // The value as it is to be stored; unchanged for a key without a check. Throws Refused.
    static nlohmann::json prepared(const std::string& key, const nlohmann::json& value);
    // A client may delete a writable key unless a check guards it: such a key holds a feature's
    // whole record, and deleting it would empty that record.
    static bool deletable(const std::string& key);
};

}  // namespace qv
