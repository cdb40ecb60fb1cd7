#include "platform/Keychain.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "platform/SafeFileName.h"
#include "platform/XdgPaths.h"

namespace qv {

namespace {

std::mutex& keychainMutex() {
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path serviceFolder(const std::string& service) {
    return Keychain::root() / safeFileName(service);
}

std::filesystem::path itemPath(const std::string& service, const std::string& account) {
    return serviceFolder(service) / safeFileName(account);
}

// Creates the folder if needed and makes it private to the user (also when it existed before).
bool makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    return ::chmod(folder.c_str(), 0700) == 0;
}

}  // namespace

std::filesystem::path Keychain::root() {
    if (const char* override = std::getenv("QUORVANTIS_KEYCHAIN_DIR"); override && override[0] != '\0')
        return override;
    return xdgDataHome() / "quorvantis" / "keychain";
}

bool Keychain::set(const std::string& service, const std::string& account, const Bytes& secret) {
    std::lock_guard lock(keychainMutex());
    if (!makePrivateFolder(root()) || !makePrivateFolder(serviceFolder(service))) return false;
    try {
        writeFileAtomically(itemPath(service, account),
                            std::string_view(reinterpret_cast<const char*>(secret.data()), secret.size()), 0600);
        return true;
    } catch (const FileError&) {
        return false;  // the message names only the path; callers decide what to tell the user
    }
}

std::optional<Keychain::Bytes> Keychain::get(const std::string& service, const std::string& account) {
    std::lock_guard lock(keychainMutex());
    auto content = readFile(itemPath(service, account));
    if (!content) return std::nullopt;
    return Bytes(content->begin(), content->end());
}

bool Keychain::contains(const std::string& service, const std::string& account) {
    std::lock_guard lock(keychainMutex());
    std::error_code ec;
    return std::filesystem::symlink_status(itemPath(service, account), ec).type() != std::filesystem::file_type::not_found &&
           !ec;
}

bool Keychain::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(keychainMutex());
    std::error_code ec;
    return std::filesystem::remove(itemPath(service, account), ec);
}

void Keychain::removeAll(const std::string& service) {
    std::lock_guard lock(keychainMutex());
    std::error_code ec;
    std::filesystem::remove_all(serviceFolder(service), ec);
}

DamagedFileAside Keychain::setAside(const std::string& service, const std::string& account, std::string_view what) {
    std::lock_guard lock(keychainMutex());
    return setDamagedFileAside(itemPath(service, account), what);
}

bool Keychain::setText(const std::string& service, const std::string& account, const std::string& secret) {
    return set(service, account, Bytes(secret.begin(), secret.end()));
}

std::optional<std::string> Keychain::getText(const std::string& service, const std::string& account) {
    auto bytes = get(service, account);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace qv
