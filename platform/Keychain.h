#pragma once
// Secrets (keys, tokens, passwords) of the program, as generic-password items: one secret per
// service and account. Each item is one file, readable by the user only:
//
//   <root>/<service>/<account>        files 0600, folders 0700, written atomically
//
// <root> is $QUORVANTIS_KEYCHAIN_DIR when that variable is set and not empty (the self-test sandbox
// sets it so that a test run never touches the user's real items), else
// $XDG_DATA_HOME/quorvantis/keychain (~/.local/share/quorvantis/keychain). Service and account
// texts are turned into safe file names (platform/SafeFileName.h), so no text can point outside
// the root. Names whose encoded form exceeds 255 bytes cannot be stored.
//
// Calls may come from any thread; within the process they take turns. Nothing here ever writes a
// secret to a log or an error text.
#include "platform/DamagedFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class Keychain {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Stores (or replaces) the secret. False when it could not be written.
    static bool set(const std::string& service, const std::string& account, const Bytes& secret);
    // The secret, or no value when there is none or it cannot be read.
    static std::optional<Bytes> get(const std::string& service, const std::string& account);
    // Whether an item exists, readable or not (tells a missing secret from a damaged one).
    static bool contains(const std::string& service, const std::string& account);
    // Deletes the item. True when it existed and is gone.
    static bool remove(const std::string& service, const std::string& account);
    // Deletes every item of the service.
    static void removeAll(const std::string& service);

    // Texts as UTF-8 bytes, for token-like secrets.
    static bool setText(const std::string& service, const std::string& account, const std::string& secret);
    static std::optional<std::string> getText(const std::string& service, const std::string& account);

    // Moves an item that cannot be used aside as "<item>.defekt" ("-2", ... when taken) beside it,
    // so that the next set() starts afresh without destroying what the user had. When it cannot be
    // moved, the item stays and the caller must not replace it.
    static DamagedFileAside setAside(const std::string& service, const std::string& account, std::string_view what);

    static std::filesystem::path root();
};

}  // namespace qv
