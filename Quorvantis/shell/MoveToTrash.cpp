#include "Quorvantis/shell/MoveToTrash.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "core/foundation/AppFolders.h"

namespace qv {
namespace fs = std::filesystem;

namespace {

// Upper bound of name attempts, so a Trash full of equal names cannot keep us looping.
constexpr int kMaxNameAttempts = 10000;

bool present(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;  // the link itself, not its target
}

// Absolute path of the item itself, without trailing separators; empty when there is no item name
// to take (the root, "." or "..").
fs::path itemPath(const fs::path& item) {
    std::string text = item.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty() || text == "/") return {};
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(text), ec);
    if (ec) return {};
    const fs::path name = absolute.filename();
    if (name.empty() || name == "." || name == "..") return {};
    return absolute;
}

// The path as the info file stores it: every byte outside the unreserved characters and '/'
// written as %XX.
std::string percentEncoded(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : path) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            result += static_cast<char>(c);
        } else {
            result += '%';
            result += hex[c >> 4];
            result += hex[c & 0x0F];
        }
    }
    return result;
}

std::string localDeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(text, length);
}

bool writeAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Claims a free name: the info file is created exclusively, so two processes trashing items of
// the same name at once never share an entry. Returns the chosen name, or empty on failure.
std::string claimName(const fs::path& files, const fs::path& info, const std::string& original,
                      const std::string& infoText) {
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const std::string name = attempt == 1 ? original : original + "." + std::to_string(attempt);
        const fs::path infoFile = info / (name + ".trashinfo");
        const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        // A leftover item in files/ without its record also blocks the name.
        const bool ok = !present(files / name) && writeAll(fd, infoText);
        const bool closed = ::close(fd) == 0;
        if (ok && closed) return name;
        std::error_code ec;
        fs::remove(infoFile, ec);
        if (!present(files / name)) return {};  // writing failed: give up
    }
    return {};
}

// The fallback across file systems: the original is removed only when the copy is complete.
bool copyThenRemove(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return false;
    }
    fs::remove_all(from, ec);
    // A partly removed original leaves its complete copy in the Trash: nothing is lost.
    return true;
}

void trash(const fs::path& item) {
    const fs::path source = itemPath(item);
    if (source.empty() || !present(source)) return;

    const fs::path root = AppFolders::applicationSupport() / "Trash";
    const fs::path files = root / "files";
    const fs::path info = root / "info";
    std::error_code ec;
    const bool newTrash = !present(root);
    fs::create_directories(files, ec);
    if (ec) return;
    fs::create_directories(info, ec);
    if (ec) return;
    if (newTrash) ::chmod(root.c_str(), 0700);  // what is trashed is the user's alone

    const std::string infoText = "[Trash Info]\nPath=" + percentEncoded(source.string()) +
                                 "\nDeletionDate=" + localDeletionDate() + "\n";
    const std::string name = claimName(files, info, source.filename().string(), infoText);
    if (name.empty()) return;

    const fs::path target = files / name;
    bool moved = ::rename(source.c_str(), target.c_str()) == 0;
    if (!moved && errno == EXDEV) moved = copyThenRemove(source, target);
    if (!moved) fs::remove(info / (name + ".trashinfo"), ec);
}

}  // namespace

void moveToTrash(const fs::path& item) noexcept {
    try {
        trash(item);
    } catch (...) {
        // Dropped by design: callers check the disk.
    }
}

}  // namespace qv
