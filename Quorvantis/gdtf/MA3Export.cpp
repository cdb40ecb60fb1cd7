#include "Quorvantis/gdtf/MA3Export.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "Quorvantis/gdtf/GDTFFileName.h"
#include "Quorvantis/gdtf/MetadataStrip.h"

namespace qv {
namespace {

std::string inQuotes(const std::string& name) { return "\u201E" + name + "\u201C"; }

[[noreturn]] void failExport(const std::string& sentence, int errorNumber) {
    throw FileError(sentence + ": " + systemErrorText(errorNumber), errorNumber);
}

// Reads `fd` to its end (or just past `limit` bytes) into `bytes` and closes it; 0 or the errno.
int readAndClose(int fd, std::string& bytes, std::size_t limit) {
    char buffer[65536];
    int error = 0;
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return error;
}

// The whole file; a folder or anything else that does not read fails with its errno.
std::string readWhole(const std::filesystem::path& path, const std::string& name) {
    const std::string sentence = inQuotes(name) + " konnte nicht gelesen werden";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failExport(sentence, errno);
    std::string bytes;
    if (const int error = readAndClose(fd, bytes, std::string::npos - 1); error != 0) failExport(sentence, error);
    return bytes;
}

// The bytes of the regular file at `path` when it has exactly `size` bytes; none otherwise (other
// size, not a regular file, unreadable). A link on the stick is never followed.
std::optional<std::string> sameSizedFile(const std::filesystem::path& path, std::size_t size) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) != size)
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    if (readAndClose(fd, bytes, size) != 0) return std::nullopt;
    return bytes;
}

void writeWhole(const std::filesystem::path& path, const std::string& bytes, const std::string& name) {
    const std::string sentence = inQuotes(name) + " konnte nicht auf den Stick geschrieben werden";
    // A new file: whatever was under the name has been removed, and a link planted meanwhile is not
    // written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) failExport(sentence, errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            failExport(sentence, error);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) failExport(sentence, errno);
}

}  // namespace

MA3Export::Counts MA3Export::exportFiles(const std::vector<std::filesystem::path>& files, const Volume& volume) {
    // Every name is checked before anything is written: none may lead out of the target folder.
    std::vector<std::string> names;
    for (const auto& file : files) {
        auto name = gdtfCopyName(file);
        if (!name) failExport(inQuotes(file.string()) + " ist kein Dateiname", EINVAL);
        names.push_back(std::move(*name));
    }
    const auto target = volume.url / std::filesystem::path(targetPath);
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) failExport("Der Ordner \u201E" + std::string(targetPath) + "\u201C konnte nicht angelegt werden", ec.value());

    Counts counts;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto destination = target / names[i];
        const std::string bytes = readWhole(files[i], names[i]);
        struct stat info {};
        if (::lstat(destination.c_str(), &info) == 0) {
            // Same name is not enough: an updated fixture type often keeps its size.
            if (const auto present = sameSizedFile(destination, bytes.size()); present && *present == bytes) {
                ++counts.skipped;
                continue;
            }
            std::filesystem::remove(destination, ec);
            if (ec) failExport(inQuotes(names[i]) + " konnte auf dem Stick nicht ersetzt werden", ec.value());
        }
        writeWhole(destination, bytes, names[i]);
        ++counts.copied;
    }

    for (const auto& name : names) stripFileMetadata(target / name);
    // The three folders of the target path, never the stick's root.
    auto folder = target;
    for (const auto& part : std::filesystem::path(targetPath)) {
        (void)part;
        stripFileMetadata(folder);
        folder = folder.parent_path();
    }
    ::unlink((target / ".DS_Store").c_str());
    return counts;
}

}  // namespace qv
