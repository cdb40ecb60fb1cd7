#include "platform/UserDefaults.h"
#include "platform/DamagedFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/SafeFileName.h"
#include "platform/SettingsFileText.h"
#include "platform/XdgPaths.h"

namespace qv {

using nlohmann::json;
using RealTime = std::chrono::steady_clock::time_point;

namespace {

constexpr const char* kDateTag = "$date";

std::atomic<Clock::Duration::rep> writeDelayTicks{
    std::chrono::duration_cast<Clock::Duration>(std::chrono::milliseconds(500)).count()};

Clock::Duration writeDelay() { return Clock::Duration(writeDelayTicks.load()); }

// A failed write is tried again after this long (or after the next change).
constexpr auto kRetryDelay = std::chrono::seconds(5);

// The settings hold SNMP communities, the PIN hash and token digests: the file and anything set
// aside from it are for the user alone, and so is the folder that lists them.
constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

// Creates the settings folder private to the user, and narrows it when it exists with wider rights
// (older versions created it 0755). Folders above it are the user's own and keep what they have.
void makeSettingsFolderPrivate(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    // mkdir narrows by the umask only, so the folder is never wider than 0700, not even for a moment.
    if (::mkdir(folder.c_str(), kPrivateFolder) != 0 && errno != EEXIST) return;  // the write reports it
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    if ((info.st_mode & 07777) != kPrivateFolder && info.st_uid == ::geteuid())
        ::chmod(folder.c_str(), kPrivateFolder);
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

template <class Number>
std::optional<Number> parseWhole(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

// ---- one domain's values, shared by every UserDefaults of that file ----

struct UserDefaults::Store {
    std::string domain;
    std::filesystem::path path;

    std::mutex mutex;  // guards the members below
    json values = json::object();
    bool dirty = false;
    RealTime firstChange{};
    RealTime due{};
    bool failureReported = false;

    std::mutex writeMutex;  // one write of this file at a time, in the order of the snapshots

    Store(std::string d, std::filesystem::path p) : domain(std::move(d)), path(std::move(p)) { load(); }
    ~Store() { flush(); }

    void load();
    void markDirty();   // call with `mutex` held
    bool flush();
    void forget();      // drop every value and the file
    bool isDue(RealTime now, RealTime& earliest);
};

namespace {

// Finds the shared store of a file and writes pending changes in the background. Never destroyed:
// settings may still be written while the process exits.
class Registry {
public:
    static Registry& instance() {
        static Registry* registry = [] {
            auto* r = new Registry();
            std::atexit([] { Registry::instance().flushAll(); });
            return r;
        }();
        return *registry;
    }

    std::shared_ptr<UserDefaults::Store> store(const std::string& domain) {
        const auto path = UserDefaults::folder() / (safeFileName(domain) + ".json");
        std::shared_ptr<UserDefaults::Store> created;
        {
            std::lock_guard lock(mutex_);
            for (auto it = stores_.begin(); it != stores_.end();)
                it = it->second.expired() ? stores_.erase(it) : std::next(it);
            if (auto found = stores_.find(path.string()); found != stores_.end())
                if (auto live = found->second.lock()) return live;
            // Loading a damaged file may leave changes to write back, so the writer looks again.
            created = std::make_shared<UserDefaults::Store>(domain, path);
            stores_[path.string()] = created;
            ++generation_;
            ensureWriter();
        }
        wake_.notify_all();
        return created;
    }

    void changed() {
        {
            std::lock_guard lock(mutex_);
            ++generation_;
        }
        wake_.notify_all();
    }

    void flushAll() {
        for (auto& store : liveStores()) store->flush();
    }

private:
    std::vector<std::shared_ptr<UserDefaults::Store>> liveStores() {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<UserDefaults::Store>> live;
        for (auto& [path, weak] : stores_)
            if (auto store = weak.lock()) live.push_back(std::move(store));
        return live;
    }

    void ensureWriter() {
        // Called with mutex_ held.
        if (writerStarted_) return;
        writerStarted_ = true;
        std::thread([this] { writerLoop(); }).detach();
    }

    void writerLoop() {
        for (;;) {
            std::uint64_t seen;
            {
                std::lock_guard lock(mutex_);
                seen = generation_;
            }
            RealTime earliest = RealTime::max();
            {
                auto live = liveStores();
                const auto now = std::chrono::steady_clock::now();
                for (auto& store : live)
                    if (store->isDue(now, earliest)) store->flush();
                for (auto& store : live) store->isDue(RealTime::min(), earliest);  // next due time
            }  // the stores are released before waiting, so they can go away meanwhile
            std::unique_lock lock(mutex_);
            auto changedSince = [&] { return generation_ != seen; };
            if (earliest == RealTime::max())
                wake_.wait(lock, changedSince);
            else
                wake_.wait_until(lock, earliest, changedSince);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, std::weak_ptr<UserDefaults::Store>> stores_;
    std::uint64_t generation_ = 0;
    bool writerStarted_ = false;
};

}  // namespace

void UserDefaults::Store::load() {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    auto text = readFile(path);
    SettingsFileText::Content result = text ? SettingsFileText::parse(*text) : SettingsFileText::Content{json::object(), true, 0};
    values = std::move(result.values);
    if (!result.damaged) return;

    // Keep the broken file for inspection; the readable values are written back as a fresh file.
    // It still holds whatever secrets could not be read back, so it is narrowed before it moves.
    const auto aside = damagedFileAsideName(path);
    makeSettingsFolderPrivate(path.parent_path());
    ::chmod(path.c_str(), kPrivateFile);
    std::filesystem::rename(path, aside, ec);
    std::fprintf(stderr, "Einstellungen „%s“ beschädigt: %zu lesbare Werte übernommen, %s\n", path.c_str(),
                 values.size(),
                 ec ? fmt::format("Datei konnte nicht beiseitegelegt werden: {}", ec.message()).c_str()
                    : fmt::format("Datei beiseitegelegt als „{}“", aside.string()).c_str());
    if (!ec && !values.empty()) {
        std::lock_guard lock(mutex);
        markDirty();
    }
}

void UserDefaults::Store::markDirty() {
    const auto now = std::chrono::steady_clock::now();
    if (!dirty) firstChange = now;
    dirty = true;
    // Debounced, but a stream of changes must not keep everything unsaved for ever.
    due = std::min(now + writeDelay(), firstChange + 10 * writeDelay());
}

bool UserDefaults::Store::isDue(RealTime now, RealTime& earliest) {
    std::lock_guard lock(mutex);
    if (!dirty) return false;
    if (due <= now) return true;
    earliest = std::min(earliest, due);
    return false;
}

bool UserDefaults::Store::flush() {
    std::lock_guard writing(writeMutex);
    json snapshot;
    {
        std::lock_guard lock(mutex);
        if (!dirty) return true;
        snapshot = values;
        dirty = false;
    }
    try {
        makeSettingsFolderPrivate(path.parent_path());
        writeFileAtomically(path, SettingsFileText::text(snapshot), kPrivateFile);
        std::lock_guard lock(mutex);
        failureReported = false;
        return true;
    } catch (const FileError& error) {
        std::lock_guard lock(mutex);
        if (!dirty) {
            dirty = true;
            firstChange = std::chrono::steady_clock::now();
        }
        due = std::chrono::steady_clock::now() + kRetryDelay;
        if (!failureReported) {
            failureReported = true;
            std::fprintf(stderr, "Einstellungen nicht gespeichert: %s\n", error.what());
        }
        return false;
    }
}

void UserDefaults::Store::forget() {
    std::lock_guard writing(writeMutex);
    {
        std::lock_guard lock(mutex);
        values = json::object();
        dirty = false;
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// ---- UserDefaults ----

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance(executableName());
    return instance;
}

UserDefaults::UserDefaults(const std::string& domain) : store_(Registry::instance().store(domain)) {}

UserDefaults::~UserDefaults() {
    if (store_) store_->flush();
}

const std::string& UserDefaults::domain() const { return store_->domain; }

std::filesystem::path UserDefaults::filePath() const { return store_->path; }

std::filesystem::path UserDefaults::folder() { return xdgConfigHome() / "quorvantis"; }

namespace {
std::mutex argumentDomainLock;
json& argumentDomainValues() {
    static json values = json::object();
    return values;
}
}  // namespace

void UserDefaults::setArgumentDomain(const json& values) {
    std::lock_guard lock(argumentDomainLock);
    argumentDomainValues() = values.is_object() ? values : json::object();
}

std::optional<json> UserDefaults::get(const std::string& key) const {
    if (store_ == standard().store_) {
        std::lock_guard lock(argumentDomainLock);
        const auto& arguments = argumentDomainValues();
        if (const auto it = arguments.find(key); it != arguments.end()) return *it;
    }
    std::lock_guard lock(store_->mutex);
    auto it = store_->values.find(key);
    if (it == store_->values.end()) return std::nullopt;
    return *it;
}

void UserDefaults::set(const std::string& key, json value) {
    {
        std::lock_guard lock(store_->mutex);
        store_->values[key] = std::move(value);
        store_->markDirty();
    }
    Registry::instance().changed();
}

void UserDefaults::remove(const std::string& key) {
    {
        std::lock_guard lock(store_->mutex);
        if (store_->values.erase(key) == 0) return;
        store_->markDirty();
    }
    Registry::instance().changed();
}

std::optional<UserDefaults::Bytes> UserDefaults::data(const std::string& key) const {
    auto value = get(key);
    if (!value || !value->is_binary()) return std::nullopt;
    const auto& binary = value->get_binary();
    return Bytes(binary.begin(), binary.end());
}

void UserDefaults::setData(const std::string& key, const Bytes& bytes) { set(key, json::binary(bytes)); }

json UserDefaults::dateValue(Clock::WallTime time) { return json{{kDateTag, toReferenceSeconds(time)}}; }

std::optional<Clock::WallTime> UserDefaults::asDate(const json& value) {
    if (!value.is_object() || value.size() != 1 || !value.contains(kDateTag)) return std::nullopt;
    const auto& seconds = value[kDateTag];
    if (!seconds.is_number()) return std::nullopt;
    return fromReferenceSeconds(seconds.get<double>());
}

std::optional<Clock::WallTime> UserDefaults::date(const std::string& key) const {
    auto value = get(key);
    return value ? asDate(*value) : std::nullopt;
}

void UserDefaults::setDate(const std::string& key, Clock::WallTime time) { set(key, dateValue(time)); }

bool UserDefaults::boolValue(const std::string& key, bool fallback) const {
    auto value = get(key);
    if (!value) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0.0;
    if (value->is_string()) {
        const auto text = lowercase(value->get<std::string>());
        if (text == "true" || text == "yes" || text == "1") return true;
        if (text == "false" || text == "no" || text == "0") return false;
    }
    return fallback;
}

std::int64_t UserDefaults::integer(const std::string& key, std::int64_t fallback) const {
    auto value = get(key);
    if (!value) return fallback;
    if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    if (value->is_number_float()) {
        const double d = std::trunc(value->get<double>());
        // 2^63 is exact as a double; anything at or beyond it does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return fallback;
        return static_cast<std::int64_t>(d);
    }
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (value->is_string()) return parseWhole<std::int64_t>(value->get<std::string>()).value_or(fallback);
    return fallback;
}

double UserDefaults::doubleValue(const std::string& key, double fallback) const {
    auto value = get(key);
    if (!value) return fallback;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
    if (value->is_string()) return parseWhole<double>(value->get<std::string>()).value_or(fallback);
    return fallback;
}

std::string UserDefaults::string(const std::string& key, const std::string& fallback) const {
    auto value = get(key);
    if (!value) return fallback;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_unsigned()) return std::to_string(value->get<std::uint64_t>());
    if (value->is_number_integer()) return std::to_string(value->get<std::int64_t>());
    if (value->is_number_float()) return fmt::format("{}", value->get<double>());
    return fallback;
}

std::vector<std::string> UserDefaults::keys() const {
    std::lock_guard lock(store_->mutex);
    std::vector<std::string> result;
    for (auto it = store_->values.begin(); it != store_->values.end(); ++it) result.push_back(it.key());
    return result;
}

json UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(store_->mutex);
    return store_->values;
}

std::optional<json> UserDefaults::persistentDomain(const std::string& name) const {
    UserDefaults other(name);
    auto values = other.dictionaryRepresentation();
    if (values.empty()) return std::nullopt;
    return values;
}

void UserDefaults::setPersistentDomain(const json& values, const std::string& name) {
    if (!values.is_object()) return;
    UserDefaults other(name);
    {
        std::lock_guard lock(other.store_->mutex);
        other.store_->values = values;
        other.store_->markDirty();
    }
    Registry::instance().changed();
}

void UserDefaults::removePersistentDomain(const std::string& name) {
    UserDefaults other(name);
    other.store_->forget();
}

bool UserDefaults::flush() { return store_->flush(); }

void UserDefaults::setWriteDelay(Clock::Duration delay) {
    writeDelayTicks.store(std::max(delay, Clock::Duration::zero()).count());
}

}  // namespace qv
