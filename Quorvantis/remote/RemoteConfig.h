#pragma once
// What each feature does after a client wrote one of its settings on the server, and which setting
// keys a client may write at all. Main queue only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class RemoteConfig {
public:
    RemoteConfig() = delete;

    using Apply = std::function<void(const std::string& key)>;
    // (key prefix, action) in registration order; an empty prefix matches every key.
    static std::vector<std::pair<std::string, Apply>>& appliers();

    // Runs every applier whose prefix begins the key, in registration order; true when one ran.
    static bool applied(const std::string& key);
    // A client may write the key when the configuration transfer takes it, it begins with no
    // protected prefix ("web.vapid", "web.sessions", "web.push", "client.", "server.address") and it
    // is shorter than 200 characters.
    static bool writable(const std::string& key);
};

}  // namespace qv
