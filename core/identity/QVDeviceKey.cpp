#include "core/identity/QVDeviceKey.h"

#include "core/identity/Ed25519.h"
#include "core/identity/QVDevice.h"
#include "core/identity/PrivateFolder.h"
#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

namespace {

bool writeAllDeviceKeyBytes(int fd, const TrustBytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void syncDeviceKeyFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

struct PasswdEntry {
    uid_t uid;
    std::string home;
};

std::optional<PasswdEntry> lookUpDeviceKeyUser(const std::string& user) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    return PasswdEntry{found->pw_uid, found->pw_dir ? found->pw_dir : ""};
}

}  // namespace

QVDeviceKey::KeyError::KeyError(Kind kind, std::string path, const std::string& detail)
    : std::runtime_error((kind == Kind::unreadable ? "Schlüsseldatei " + path + " unlesbar"
                                                   : "Schlüsseldatei " + path + " nicht schreibbar") +
                         (detail.empty() ? "" : ": " + detail)),
      kind_(kind),
      path_(std::move(path)) {}

QVDeviceKey::KeyPair QVDeviceKey::loadOrCreate(const fs::path& path) {
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec) {
        auto content = readFile(path);
        if (!content) throw KeyError(KeyError::Kind::unreadable, path.string(), "nicht lesbar");
        if (content->size() != Ed25519::keySize)
            throw KeyError(KeyError::Kind::unreadable, path.string(),
                           std::to_string(content->size()) + " statt 32 Byte");
        TrustBytes secret(content->begin(), content->end());
        auto publicKey = Ed25519::publicKey(secret);
        if (!publicKey) throw KeyError(KeyError::Kind::unreadable, path.string(), "kein Schlüssel");
        return {std::move(secret), std::move(*publicKey)};
    }

    TrustBytes secret = Ed25519::newPrivateKey();
    auto publicKey = Ed25519::publicKey(secret);
    if (auto error = createPrivateFolders(path.parent_path()))
        throw fs::filesystem_error("Ordner nicht anlegbar", path.parent_path(), error);

    // Written beside the target under a name of its own, synced, then linked into place: link()
    // refuses an existing target, so a key another process created meanwhile stays as it is.
    const fs::path temporary = path.string() + ".neu-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw KeyError(KeyError::Kind::unwritable, path.string(), systemErrorText(errno));
    ::fchmod(fd, 0600);
    const bool written = writeAllDeviceKeyBytes(fd, secret) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        throw KeyError(KeyError::Kind::unwritable, path.string(), systemErrorText(writeError));
    }
    if (::link(temporary.c_str(), path.c_str()) != 0) {
        const int linkError = errno;
        ::unlink(temporary.c_str());
        throw KeyError(KeyError::Kind::unwritable, path.string(), systemErrorText(linkError));
    }
    ::unlink(temporary.c_str());
    syncDeviceKeyFolder(path.parent_path());
    return {std::move(secret), std::move(*publicKey)};
}

std::optional<std::string> QVDeviceKey::id(const fs::path& file, const std::optional<std::string>& owner) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    struct stat info {};
    std::optional<PasswdEntry> user;
    if (owner) user = lookUpDeviceKeyUser(*owner);
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 32 && (!owner || (user && user->uid == info.st_uid))) {
        TrustBytes secret(Ed25519::keySize);
        if (::read(fd, secret.data(), secret.size()) == 32)
            if (auto publicKey = Ed25519::publicKey(secret)) result = QVDevice::id(*publicKey);
    }
    ::close(fd);
    return result;
}

std::optional<fs::path> QVDeviceKey::home(const std::string& user) {
    auto entry = lookUpDeviceKeyUser(user);
    if (!entry || entry->home.empty()) return std::nullopt;
    return fs::path(entry->home);
}

}  // namespace qv
