#pragma once
// A device key kept as a plain file: exactly the 32 raw private-key bytes, mode 0600, in a folder
// of mode 0700. Stateless; any thread.
//
//   auto pair = QVDeviceKey::loadOrCreate(dataFolder / "device.key");   // throws KeyError
//   auto id = QVDeviceKey::id("/home/pi/.local/share/Quorvantis/device.key", "pi");
//
// A new key file is written to a temporary file, synced to disk and then linked into place, so a
// crash leaves either no key file or a whole one, and a file that appeared meanwhile is never
// overwritten.
#include "core/identity/TrustText.h"

#include <filesystem>
#include <stdexcept>

namespace qv {

class QVDeviceKey {
public:
    QVDeviceKey() = delete;

    // `unreadable`: a key file exists but gives no key; `unwritable`: a new key file could not be
    // written. what() is a short German description naming the path.
    class KeyError : public std::runtime_error {
    public:
        enum class Kind { unreadable, unwritable };
        KeyError(Kind kind, std::string path, const std::string& detail);
        Kind kind() const { return kind_; }
        const std::string& path() const { return path_; }

    private:
        Kind kind_;
        std::string path_;
    };

    struct KeyPair {
        TrustBytes privateKey;
        TrustBytes publicKey;
    };

    // Loads the key file, or creates it when there is none. Throws KeyError, or
    // std::filesystem::filesystem_error when the folder cannot be created.
    static KeyPair loadOrCreate(const std::filesystem::path& path);

    // The device id of a key file that may belong to another account: none unless it is a regular
    // file (no symbolic link) of exactly 32 bytes forming a key, owned by `owner` when one is named.
    static std::optional<std::string> id(const std::filesystem::path& file, const std::optional<std::string>& owner);

    // The home folder of a user from the account database.
    static std::optional<std::filesystem::path> home(const std::string& user);
};

}  // namespace qv
