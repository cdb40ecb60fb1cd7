#include "core/identity/DeviceKey.h"

#include "core/foundation/AppFolders.h"
#include "core/identity/Ed25519.h"
#include "core/identity/QVDeviceKey.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <cstdlib>

namespace qv {

namespace {

struct DeviceKeyState {
    std::mutex lock;
    std::optional<TrustBytes> cached;
    std::optional<std::string> trouble;
};

DeviceKeyState& deviceKeyState() {
    static DeviceKeyState state;
    return state;
}

// The keychain has no status numbers here: -1 stands for an item that could not be read or
// written, 0 for one that was read but holds no key.
constexpr int deviceKeyUnreadableStatus = -1;

std::optional<TrustBytes> loadDeviceKeyFromKeychain(std::optional<std::string>& trouble) {
    const std::string service = DeviceKey::keychainService();
    if (!Keychain::contains(service, DeviceKey::keychainAccount)) return std::nullopt;  // first start
    auto stored = Keychain::get(service, DeviceKey::keychainAccount);
    if (stored && stored->size() == Ed25519::keySize && Ed25519::publicKey(*stored)) return *stored;
    trouble = "Geräteschlüssel in der Schlüsselablage nicht lesbar (" +
              std::to_string(stored ? 0 : deviceKeyUnreadableStatus) + ") – Eintrag bleibt unverändert";
    return std::nullopt;
}

}  // namespace

bool DeviceKey::usesFile() { return std::getenv("QUORVANTIS_DATA") != nullptr; }

std::filesystem::path DeviceKey::file() { return AppFolders::data() / "device.key"; }

std::string DeviceKey::keychainService() { return UserDefaults::standard().domain() + ".device-key"; }

DeviceKey::Loaded DeviceKey::loadOrCreate() {
    Loaded result;
    if (usesFile()) {
        const auto path = file();
        try {
            result.privateKey = QVDeviceKey::loadOrCreate(path).privateKey;
            return result;
        } catch (const std::exception& error) {
            result.trouble = "Geräteschlüssel " + path.string() + " nicht lesbar oder nicht anlegbar (" + error.what() +
                             ") – Datei bleibt unverändert";
            result.privateKey = Ed25519::newPrivateKey();
            return result;
        }
    }
    if (auto stored = loadDeviceKeyFromKeychain(result.trouble)) {
        result.privateKey = std::move(*stored);
        return result;
    }
    result.privateKey = Ed25519::newPrivateKey();
    if (!result.trouble && !Keychain::set(keychainService(), keychainAccount, result.privateKey))
        result.trouble = "Geräteschlüssel nicht in der Schlüsselablage gespeichert (" +
                         std::to_string(deviceKeyUnreadableStatus) + ") – gilt nur bis zum Beenden";
    return result;
}

TrustBytes DeviceKey::privateKey() {
    auto& state = deviceKeyState();
    std::lock_guard guard(state.lock);
    if (!state.cached) {
        Loaded loaded = loadOrCreate();
        state.cached = std::move(loaded.privateKey);
        state.trouble = std::move(loaded.trouble);
    }
    return *state.cached;
}

TrustBytes DeviceKey::publicKey() { return *Ed25519::publicKey(privateKey()); }

std::optional<std::string> DeviceKey::trouble() {
    auto& state = deviceKeyState();
    std::lock_guard guard(state.lock);
    return state.trouble;
}

}  // namespace qv
