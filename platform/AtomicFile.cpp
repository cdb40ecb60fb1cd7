#include "platform/AtomicFile.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

// In-process writers of one path take turns: they would otherwise share "<name>.tmp".
class PathLocks {
public:
    void lock(const std::string& path) {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return busy_.count(path) == 0; });
        busy_.insert(path);
    }
    void unlock(const std::string& path) {
        {
            std::lock_guard lock(mutex_);
            busy_.erase(path);
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::set<std::string> busy_;
};

PathLocks& pathLocks() {
    static auto* locks = new PathLocks();  // never destroyed: files may be written during exit
    return *locks;
}

struct PathLockGuard {
    std::string path;
    explicit PathLockGuard(std::string p) : path(std::move(p)) { pathLocks().lock(path); }
    ~PathLockGuard() { pathLocks().unlock(path); }
};

[[noreturn]] void fail(const std::filesystem::path& path, int errorNumber) {
    throw FileError(fmt::format("Datei {} konnte nicht geschrieben werden: {}", path.string(),
                                systemErrorText(errorNumber)),
                    errorNumber);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// After a rename the folder entry must reach the disk too, or a crash can bring the old file back.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string systemErrorText(int errorNumber) {
    char buffer[256];
    // GNU strerror_r: returns a pointer to the text, which may or may not be `buffer`.
    return ::strerror_r(errorNumber, buffer, sizeof buffer);
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) {
    const auto folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) fail(path, ec.value());
    }
    std::filesystem::path tmp = path;
    tmp += ".tmp";

    PathLockGuard guard(path.string());
    // A leftover from a crash, or a planted link, must not be written through.
    ::unlink(tmp.c_str());
    const mode_t bits = mode.value_or(0644);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bits);
    if (fd < 0) fail(path, errno);

    int error = 0;
    if (::fchmod(fd, bits) != 0 && mode) error = errno;  // exact bits, whatever the umask
    if (!error && !writeAll(fd, bytes)) error = errno;
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(tmp.c_str());
        fail(path, error);
    }
    syncFolder(folder);
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

}  // namespace qv
