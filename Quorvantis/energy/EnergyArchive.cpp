#include "Quorvantis/energy/EnergyArchive.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "Quorvantis/energy/EnergyArchiveReader.h"
#include "core/foundation/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

namespace qv {

namespace {

std::filesystem::path archiveDataFolder() { return AppFolders::data() / "Archiv"; }

// Opens the day file for appending. A file whose end is not a line feed lost the end of its last
// write: a line feed closes that torn line, so the next row starts on a line of its own.
int openDayFileForAppend(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        const int reader = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        char last = '\n';
        if (reader >= 0) {
            if (::pread(reader, &last, 1, info.st_size - 1) != 1) last = '\n';
            ::close(reader);
        }
        if (last != '\n') (void)!::write(fd, "\n", 1);
    }
    return fd;
}

std::filesystem::path standardised(const std::filesystem::path& path) {
    return path.lexically_normal();
}

}  // namespace

EnergyArchive& EnergyArchive::shared() {
    static EnergyArchive archive;
    return archive;
}

EnergyArchive::EnergyArchive() : queue_(std::make_unique<SerialQueue>("Energiearchiv")) {}
EnergyArchive::~EnergyArchive() = default;

bool EnergyArchive::plausibleEnergyStep(std::int64_t since, double previous, std::int64_t minute, double next) {
    const double minutes = static_cast<double>(std::max<std::int64_t>(1, minute - since));
    return next - previous <= minutes * plausibleWatts / 60.0;
}

bool EnergyArchive::acceptsKey(std::string_view key) {
    return !key.empty() && key.find_first_of(std::string_view("\t\n\r\0", 4)) == std::string_view::npos;
}

EnergyArchive::Config EnergyArchive::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

std::filesystem::path EnergyArchive::folder() const {
    std::lock_guard lock(mutex_);
    if (testFolder_) return *testFolder_;
    return folder_ ? *folder_ : archiveDataFolder();
}

bool EnergyArchive::usesDataFolder() const {
    std::lock_guard lock(mutex_);
    if (testFolder_) return true;
    return standardised(folder()) == standardised(archiveDataFolder());
}

std::vector<std::filesystem::path> EnergyArchive::readFolders() const {
    std::lock_guard lock(mutex_);
    if (testFolder_) return {*testFolder_};
    std::vector<std::filesystem::path> list{folder()};
    if (!usesDataFolder()) list.push_back(archiveDataFolder());
    if (!config_.folder.empty() &&
        std::none_of(list.begin(), list.end(), [&](const auto& f) { return f == config_.folder; }) &&
        configuredFolderUsable_)
        list.insert(list.begin(), config_.folder);
    return list;
}

void EnergyArchive::apply(const Config& config) {
    if (validate(config)) return;  // out of bounds: the previous configuration stays
    std::filesystem::path write;
    const auto configuredProblem =
        config.folder.empty() ? std::nullopt : std::optional<std::optional<std::string>>(folderProblem(config.folder));
    {
        std::lock_guard lock(mutex_);
        config_ = config;
        problem_.reset();
        paused_ = false;
        if (testFolder_) return;
        folder_.reset();
        configuredFolderUsable_ = configuredProblem && !*configuredProblem;
        if (configuredProblem) {
            if (*configuredProblem)
                problem_ = **configuredProblem + " – schreibe vorübergehend in den Datenordner";
            else
                folder_ = config.folder;
        }
        namesCache_.reset();
        write = folder();
    }
    std::error_code ec;
    std::filesystem::create_directories(write, ec);
    ++changes_;
    EnergyArchiveReader::shared().clear();
}

void EnergyArchive::reloadIfChanged(bool force) {
    {
        std::lock_guard lock(mutex_);
        if (testFolder_) return;
    }
    const auto file = AppFolders::data() / configFile;
    std::error_code ec;
    std::optional<std::filesystem::file_time_type> date;
    if (const auto time = std::filesystem::last_write_time(file, ec); !ec) date = time;
    {
        std::lock_guard lock(mutex_);
        if (!force && configDateKnown_ && date == configDate_) return;
        configDate_ = date;
        configDateKnown_ = true;
    }
    apply(loadConfig(file));
}

void EnergyArchive::startService() {
    {
        std::lock_guard lock(mutex_);
        if (timer_.isActive()) return;
    }
    // Settings and the first housekeeping on the archive's queue: a slow disk never holds up the start.
    queue_->async([this] {
        reloadIfChanged(true);
        housekeeping(clock().now());
    });
    std::lock_guard lock(mutex_);
    timer_ = RepeatingTimer(std::chrono::seconds(10), [this] { queue_->async([this] { serviceTick(); }); });
}

void EnergyArchive::serviceTick() {
    reloadIfChanged(false);
    const auto configured = config().folder;
    const bool usable = !configured.empty() && !folderProblem(configured);
    {
        std::lock_guard lock(mutex_);
        configuredFolderUsable_ = usable;
    }
    bool due = false;
    {
        std::lock_guard lock(mutex_);
        due = !lastHousekeeping_ || clock().monotonicNow() - *lastHousekeeping_ >= std::chrono::seconds(600);
    }
    if (due) housekeeping(clock().now());
}

std::optional<std::string> EnergyArchive::problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

bool EnergyArchive::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void EnergyArchive::appendLater(const std::string& key, const std::string& name, const MinuteRow& row) {
    {
        std::lock_guard lock(mutex_);
        if (testFolder_) return append(key, name, row);
    }
    if (++pendingAppends_ > pendingLimit) {
        --pendingAppends_;
        std::lock_guard lock(mutex_);
        problem_ = "Archiv: Zeile nicht geschrieben (" + systemErrorText(ETIMEDOUT) + ")";
        return;
    }
    queue_->async([this, key, name, row] {
        append(key, name, row);
        --pendingAppends_;
    });
}

void EnergyArchive::statusLater(std::function<void(Status)> done) {
    queue_->async([this, done = std::move(done)]() mutable {
        mainQueue().post([status = status(), done = std::move(done)]() mutable { done(std::move(status)); });
    });
}

void EnergyArchive::drain() {
    queue_->sync([] {});
}

void EnergyArchive::append(const std::string& key, const std::string& name, const MinuteRow& row) {
    if (!acceptsKey(key)) return;  // its header could not be read back, nor its rows be told apart
    bool housekeepingDue = false;
    std::filesystem::path dayFolder;
    MinuteRow stored = row;
    {
        std::lock_guard lock(mutex_);
        if (!config_.enabled || paused_) return;
        dayFolder = folder() / dayName(row.t);
        if (row.e && std::isfinite(*row.e)) {
            const auto last = lastEnergy_.find(key);
            if (last == lastEnergy_.end() || row.t <= last->second.first ||
                plausibleEnergyStep(last->second.first, last->second.second, row.t, *row.e))
                lastEnergy_[key] = {row.t, *row.e};
            else
                stored.e.reset();  // never booked as energy; the reference stays the last good reading
        }
        housekeepingDue = !testFolder_ && (!lastHousekeeping_ ||
                                           clock().monotonicNow() - *lastHousekeeping_ > std::chrono::seconds(60));
    }
    const auto file = dayFolder / fileName(key);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::filesystem::create_directories(dayFolder, ec);
        std::ofstream out;
        if (!ec) {
            out.open(file, std::ios::binary | std::ios::trunc);
            if (out) out << header(key, name);
            out.close();
        }
        if (ec || !out) {
            const std::string reason = ec ? ec.message() : systemErrorText(errno);
            std::lock_guard lock(mutex_);
            problem_ = "Archiv: Datei nicht angelegt (" + reason + ")";
            return;
        }
        rememberName(key, name);
        if (housekeepingDue) housekeeping(clock().now());
    }
    // A row that cannot be written is lost, but never silently: the status says so.
    const int fd = openDayFileForAppend(file);
    const std::string text = line(stored) + "\n";
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    if (fd >= 0) ::close(fd);
    // A late row of a day the reader may already hold: let it read that day afresh.
    if (dayFolder.filename().string() < dayName(minuteIndex(clock().now()) - 10))
        EnergyArchiveReader::shared().drop(dayFolder.filename().string());
    if (!written) {
        std::lock_guard lock(mutex_);
        problem_ = "Archiv: Zeile nicht geschrieben (" + systemErrorText(error) + ")";
    }
}

std::vector<MinuteRow> EnergyArchive::read(const std::string& key, Clock::WallTime from, Clock::WallTime to) const {
    const auto folders = readFolders();
    auto f = minuteIndex(from);
    const auto l = minuteIndex(to);
    if (l <= f) return {};
    f = std::max(f, l - longestReadDays * 1440);
    const auto today = dayName(minuteIndex(clock().now()) - 10);
    std::vector<MinuteRow> rows;
    for (const auto& day : daysOfMinutes(f, l))
        for (auto& row : EnergyArchiveReader::shared().merged(folders, key, day, day < today))
            if (row.t >= f && row.t < l) rows.push_back(std::move(row));
    return rows;
}

std::vector<std::string> EnergyArchive::keys(Clock::WallTime from, Clock::WallTime to) {
    if (to - from > std::chrono::hours(24 * longestReadDays)) from = to - std::chrono::hours(24 * longestReadDays);
    auto found = EnergyArchiveReader::keys(readFolders(), from, to, names());
    remember(found.names);
    return found.keys;
}

std::map<std::string, std::string> EnergyArchive::names() const {
    std::lock_guard lock(mutex_);
    if (namesCache_) return *namesCache_;
    const auto folders = readFolders();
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

std::optional<std::string> EnergyArchive::name(const std::string& key) const {
    const auto map = names();
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

void EnergyArchive::rememberName(const std::string& key, const std::string& name) {
    std::lock_guard lock(mutex_);
    auto map = names();
    if (const auto it = map.find(key); it != map.end() && it->second == name) return;
    map[key] = name;
    namesCache_ = map;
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

void EnergyArchive::useTestFolder(std::optional<std::filesystem::path> folder, const Config& config) {
    {
        std::lock_guard lock(mutex_);
        testFolder_ = std::move(folder);
        diskUsageOverride_ = nullptr;
        deleted_ = 0;
        namesCache_.reset();
        retentionAnchor_.reset();
        lastHousekeeping_.reset();
        lastEnergy_.clear();
        if (testFolder_) {
            config_ = config;
            problem_.reset();
            paused_ = false;
        }
    }
    ++changes_;
    EnergyArchiveReader::shared().clear();
}

void EnergyArchive::setDiskUsageOverride(std::function<std::optional<DiskUsage>()> query) {
    std::lock_guard lock(mutex_);
    diskUsageOverride_ = std::move(query);
}

}  // namespace qv
