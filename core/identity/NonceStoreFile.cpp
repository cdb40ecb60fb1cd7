#include "core/identity/NonceStoreFile.h"

#include "core/identity/PrivateFolder.h"
#include "platform/AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitNonceStoreText(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Whole seconds within the 64-bit range: only such expiries can be written back in this format.
constexpr double nonceStoreLargestExpiry = 9.2e18;

}  // namespace

std::optional<NonceStoreFile::Loaded> NonceStoreFile::read(double nowSeconds) const {
    auto content = readFile(path_);
    if (!content) {
        std::error_code ec;
        if (fs::symlink_status(path_, ec).type() == fs::file_type::not_found) return std::nullopt;
        return Loaded{{}, true};  // there, but not readable
    }
    Loaded loaded;
    for (const auto& text : splitNonceStoreText(*content, '\n')) {
        const auto pieces = splitNonceStoreText(text, ' ');
        double expires = 0;
        const bool wellFormed = [&] {
            if (pieces.size() != 3) return false;
            const auto& number = pieces[1];
            auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), expires);
            return error == std::errc() && end == number.data() + number.size() && std::isfinite(expires) &&
                   expires <= nonceStoreLargestExpiry;
        }();
        if (!wellFormed) {
            loaded.damaged = true;
            continue;
        }
        if (expires <= nowSeconds) continue;
        loaded.entries.push_back({pieces[0], expires, pieces[2]});
    }
    return loaded;
}

std::string NonceStoreFile::line(const Entry& entry) {
    return entry.nonce + " " + std::to_string(static_cast<long long>(std::floor(entry.expires))) + " " + entry.device + "\n";
}

std::optional<std::string> NonceStoreFile::rewrite(const std::vector<Entry>& entries) const {
    std::string content;
    for (const auto& entry : entries) content += line(entry);
    createPrivateFolders(path_.parent_path());  // a failure shows when the file is written
    try {
        writeFileAtomically(path_, content, 0600);  // synced before the rename
        return std::nullopt;
    } catch (const FileError&) {
        return std::string("nicht beschreibbar");
    }
}

std::optional<std::string> NonceStoreFile::append(const Entry& entry) const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return rewrite({entry});
        return systemErrorText(errno);
    }
    const std::string text = line(entry);
    std::size_t done = 0;
    std::optional<std::string> failure;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = systemErrorText(n < 0 ? errno : EIO);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!failure && ::fdatasync(fd) != 0) failure = systemErrorText(errno);
    ::close(fd);
    return failure;
}

}  // namespace qv
