#include "Quorvantis/energy/EnergyArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"

namespace qv {

namespace {

// Opens the day file for appending. A file whose end is not a line feed lost its last write: the
// torn tail is cut off (a file without any whole line starts over with its header).
int openDayFileForAppend(const std::filesystem::path& file, const std::string& header) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        char last = 0;
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
            std::string text(static_cast<std::size_t>(info.st_size), '\0');
            if (::pread(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
                const auto lastBreak = text.rfind('\n');
                const off_t keep = lastBreak == std::string::npos ? 0 : static_cast<off_t>(lastBreak + 1);
                if (::ftruncate(fd, keep) == 0 && keep == 0)
                    (void)!::pwrite(fd, header.data(), header.size(), 0);
            }
        }
    }
    ::lseek(fd, 0, SEEK_END);
    return fd;
}

}  // namespace

EnergyArchive& EnergyArchive::shared() {
    static EnergyArchive archive;
    return archive;
}

std::filesystem::path EnergyArchive::folder() const {
    std::lock_guard lock(mutex_);
    return folder_ ? *folder_ : AppFolders::data() / "Archiv";
}

void EnergyArchive::useFolder(std::optional<std::filesystem::path> folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
    namesCache_.reset();
    problem_.reset();
}

void EnergyArchive::startService() {
    std::error_code ec;
    std::filesystem::create_directories(folder(), ec);
}

std::optional<std::string> EnergyArchive::problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

void EnergyArchive::append(const std::string& key, const std::string& name, const MinuteRow& row) {
    const auto dayFolder = folder() / dayName(row.t);
    const auto file = dayFolder / fileName(key);
    const auto head = header(key, name);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::filesystem::create_directories(dayFolder, ec);
        std::ofstream out;
        if (!ec) {
            out.open(file, std::ios::binary | std::ios::trunc);
            if (out) out << head;
            out.close();
        }
        if (ec || !out) {
            const std::string reason = ec ? ec.message() : systemErrorText(errno);
            std::lock_guard lock(mutex_);
            problem_ = "Archiv: Datei nicht angelegt (" + reason + ")";
            return;
        }
        rememberName(key, name);
    }
    // A row that cannot be written is lost, but never silently: the status says so.
    const int fd = openDayFileForAppend(file, head);
    const std::string text = line(row) + "\n";
    bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!written) {
        std::lock_guard lock(mutex_);
        problem_ = "Archiv: Zeile nicht geschrieben (" + systemErrorText(error) + ")";
    }
}

std::vector<MinuteRow> EnergyArchive::readRows(const std::vector<std::filesystem::path>& folders,
                                                  const std::string& key, std::int64_t from, std::int64_t to) {
    std::vector<MinuteRow> rows;
    if (to <= from) return rows;
    const auto name = fileName(key);
    for (const auto& day : daysOfMinutes(from, to)) {
        std::set<std::int64_t> seen;  // one row per minute; the first folder, then the first line wins
        std::vector<MinuteRow> dayRows;
        for (const auto& folder : folders) {
            const auto text = readFile(folder / day / name);
            if (!text) continue;
            for (auto& row : parse(wholeLines(*text)).rows)
                if (row.t >= from && row.t < to && seen.insert(row.t).second) dayRows.push_back(std::move(row));
        }
        std::stable_sort(dayRows.begin(), dayRows.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
        std::move(dayRows.begin(), dayRows.end(), std::back_inserter(rows));
    }
    return rows;
}

std::vector<MinuteRow> EnergyArchive::read(const std::string& key, Clock::WallTime from, Clock::WallTime to) const {
    return readRows(readFolders(), key, minuteIndex(from), minuteIndex(to));
}

std::map<std::string, std::string> EnergyArchive::names() const {
    const auto folders = readFolders();
    std::lock_guard lock(mutex_);
    if (namesCache_) return *namesCache_;
    std::map<std::string, std::string> names;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const auto text = readFile(*it / nameMapFile);
        if (!text) continue;
        const auto json = nlohmann::json::parse(*text, nullptr, false);
        if (!json.is_object()) continue;
        std::map<std::string, std::string> map;
        bool ok = true;
        for (const auto& [k, v] : json.items()) {
            if (!v.is_string()) ok = false;
            else map[k] = v.get<std::string>();
        }
        if (ok)
            for (auto& [k, v] : map) names[k] = v;
    }
    namesCache_ = names;
    return names;
}

void EnergyArchive::rememberName(const std::string& key, const std::string& name) {
    auto map = names();
    if (const auto it = map.find(key); it != map.end() && it->second == name) return;
    map[key] = name;
    {
        std::lock_guard lock(mutex_);
        namesCache_ = map;
    }
    nlohmann::json json(map);  // std::map: member names sorted
    try {
        writeFileAtomically(folder() / nameMapFile, json.dump());
    } catch (const std::exception&) {
        // the names live on in memory; the next change tries again
    }
}

void EnergyArchive::remember(const std::map<std::string, std::string>& names) {
    for (const auto& [key, name] : names) rememberName(key, name);
}

}  // namespace qv
