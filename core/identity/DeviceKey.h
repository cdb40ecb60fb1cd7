#pragma once
// The signing key of this installation, loaded or created once per process.
//
//   auto secret = DeviceKey::privateKey();      // never fails; at worst a key for this run only
//   if (auto why = DeviceKey::trouble()) log(*why);
//
// Where it lives: with QUORVANTIS_DATA set (self-test sandbox, tests, redirected data folder) in
// the file "device.key" of the data folder; otherwise in the keychain (platform/Keychain.h) under
// the service "<program name>.device-key", account "device". A stored key that cannot be read is
// never overwritten: the program then runs with a key for this run only and `trouble` says why.
#include "core/identity/TrustText.h"

#include <filesystem>
#include <mutex>

namespace qv {

class DeviceKey {
public:
    DeviceKey() = delete;

    static TrustBytes privateKey();
    static TrustBytes publicKey();
    static std::optional<std::string> trouble();

    // One load-or-create without the process cache (what the first privateKey() runs).
    struct Loaded {
        TrustBytes privateKey;
        std::optional<std::string> trouble;
    };
    static Loaded loadOrCreate();

    static bool usesFile();
    static std::filesystem::path file();
    static std::string keychainService();
    static constexpr const char* keychainAccount = "device";
};

}  // namespace qv
