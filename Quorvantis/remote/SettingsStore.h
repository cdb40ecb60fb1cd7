#pragma once
// The one entry through which every feature writes a setting. Standalone or server: the standard
// user defaults. Client: nothing is written locally; the value goes to the server's settings upload,
// but only after the first complete synchronisation and never while server state is being applied
// (a dropped write is neither kept nor retried).
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace qv {

class SettingsStore {
public:
    SettingsStore() = delete;

    // An absent value removes the setting. Any thread; in client mode the hand-over to the upload
    // runs on the main queue (at once when called there, else queued in call order).
    static void set(const std::optional<nlohmann::json>& value, const std::string& key);

    // The client's settings upload (the remote client installs it; it coalesces and sends). Called on
    // the main queue with the key and the value (absent: remove).
    using Upload = std::function<void(const std::string& key, const std::optional<nlohmann::json>& value)>;
    static void setUpload(Upload upload);
};

}  // namespace qv
