#include "Quorvantis/recording/CSVRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "core/meters/JanitzaRegisterMap.h"
#include "platform/AtomicFile.h"

namespace qv {

namespace {

// Where the same name was taken: the first free "<stem>-n<ext>" (n = 2, 3, ...).
std::filesystem::path numbered(const std::filesystem::path& wanted, int n) {
    const auto stem = wanted.stem().string();
    const auto extension = wanted.extension().string();
    return wanted.parent_path() / (stem + "-" + std::to_string(n) + extension);
}

constexpr int maxSuffix = 100000;

}  // namespace

CSVRecorder::CSVRecorder(const std::filesystem::path& wanted) {
    for (int n = 1; n <= maxSuffix; ++n) {
        const auto candidate = n == 1 ? wanted : numbered(wanted, n);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fd_ = fd;
            path_ = candidate;
            break;
        }
        if (errno != EEXIST) {
            const int error = errno;
            throw FileError("Aufzeichnung \u201E" + candidate.string() + "\u201C konnte nicht angelegt werden: " +
                                systemErrorText(error),
                            error);
        }
    }
    if (fd_ < 0)
        throw FileError("Aufzeichnung \u201E" + wanted.string() + "\u201C konnte nicht angelegt werden: " +
                            systemErrorText(EEXIST),
                        EEXIST);
    if (!writeLine(header())) {
        const int error = errno;
        close();
        throw FileError("Aufzeichnung \u201E" + path_.string() + "\u201C konnte nicht geschrieben werden: " +
                            systemErrorText(error),
                        error);
    }
}

CSVRecorder::~CSVRecorder() { close(); }

void CSVRecorder::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool CSVRecorder::write(Clock::WallTime date, const MeterValues& values) {
    if (fd_ < 0) return false;
    if (writeLine(line(date, values))) return true;
    if (!reported_) {
        std::fprintf(stderr, "Aufzeichnung %s: Zeile nicht geschrieben: %s\n", path_.c_str(),
                     systemErrorText(errno).c_str());
        reported_ = true;
    }
    return false;
}

bool CSVRecorder::writeLine(const std::string& text) {
    const std::string bytes = text + "\r\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string CSVRecorder::header() {
    std::string out = "Zeitstempel";
    for (const auto& m : JanitzaRegisterMap::measurements()) {
        out += ';';
        out += m.name();
        const auto unit = symbol(m.unit);
        if (!unit.empty()) {
            out += " [";
            out += unit;
            out += ']';
        }
    }
    return out;
}

std::string CSVRecorder::field(double value) {
    if (!std::isfinite(value)) return {};
    std::string text = fmt::format("{:.4f}", value);
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

std::string CSVRecorder::timestamp(Clock::WallTime date) {
    const auto sinceEpoch = date.time_since_epoch();
    auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&t, &local);
    return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}.{:03d}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
}

std::string CSVRecorder::line(Clock::WallTime date, const MeterValues& values) {
    std::string out = timestamp(date);
    for (const auto& m : JanitzaRegisterMap::measurements()) {
        out += ';';
        const auto it = values.find(m.address);
        if (it != values.end()) out += field(it->second);
    }
    return out;
}

}  // namespace qv
