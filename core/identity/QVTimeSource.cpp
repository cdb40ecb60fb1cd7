#include "core/identity/QVTimeSource.h"

#include "core/foundation/CountText.h"
#include "core/identity/QVClock.h"
#include "core/identity/PrivateFolder.h"
#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"

#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <iostream>
#include <nlohmann/json.hpp>

namespace qv {

namespace fs = std::filesystem;

namespace {

Clock::WallTime timeSourcePlus(Clock::WallTime time, double seconds) {
    return time + std::chrono::duration_cast<Clock::WallTime::duration>(std::chrono::duration<double>(seconds));
}

double timeSourceSecondsBetween(Clock::WallTime later, Clock::WallTime earlier) {
    return std::chrono::duration<double>(later - earlier).count();
}

}  // namespace

nlohmann::json QVTimeSource::Change::json() const {
    nlohmann::json value{{"from", toUnixSeconds(from)}, {"to", toUnixSeconds(to)}, {"source", source.rawValue}, {"detail", detail}};
    if (warning) value["warning"] = *warning;
    return value;
}

std::string QVTimeSource::isoText(Clock::WallTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                       parts.tm_hour, parts.tm_min, parts.tm_sec);
}

QVTimeSource::QVTimeSource(Clock::WallTime floorTime, std::optional<fs::path> anchorFile, std::function<double()> uptimeSource)
    : isSynchronized(&QVClock::synchronized),
      apply(&QVClock::set),
      now([] { return clock().now(); }),
      uptime(uptimeSource ? std::move(uptimeSource) : std::function<double()>(&QVClock::uptime)),
      log([](const std::string& line) { std::cout << line << std::endl; }),
      floor(floorTime),
      anchorFile_(std::move(anchorFile)) {
    Clock::WallTime storedHard = floor;
    double storedRuntime = 0;
    if (anchorFile_) {
        std::error_code ec;
        const bool present = fs::symlink_status(*anchorFile_, ec).type() != fs::file_type::not_found;
        bool taken = false;
        if (auto content = readFile(*anchorFile_)) {
            auto stored = nlohmann::json::parse(*content, nullptr, false);
            if (stored.is_object() && stored.contains("hard") && stored["hard"].is_number() && stored.contains("runtime") &&
                stored["runtime"].is_number())
                // A time past the plausible end is none this source stores: a damaged anchor, and
                // the run time added to it could leave the clock's range.
                if (auto hard = fromUnixSeconds(stored["hard"].get<double>()); hard && *hard <= timeSourcePlus(floor, plausibleSpan)) {
                    storedHard = *hard;
                    storedRuntime = stored["runtime"].get<double>();
                    taken = true;
                }
        }
        // An anchor that cannot be read is kept for inspection, not written over: the floor starts
        // from the build date again. When it cannot be moved, this run keeps no anchor.
        if (present && !taken && !setDamagedFileAside(*anchorFile_, "Uhr-Anker").movedAside) anchorFile_.reset();
    }
    hardTime_ = std::max(floor, storedHard);
    // A run time longer than the plausible span is damaged too (and would overflow the floor).
    runtimeBase_ = savedRuntime_ =
        std::isfinite(storedRuntime) && storedRuntime > 0 && storedRuntime <= plausibleSpan ? storedRuntime : 0;
    uptimeBase_ = uptime();
}

double QVTimeSource::runtimeLocked() const { return runtimeBase_ + std::max(0.0, uptime() - uptimeBase_); }

Clock::WallTime QVTimeSource::hardFloorLocked() const { return timeSourcePlus(hardTime_, runtimeLocked()); }

Clock::WallTime QVTimeSource::hardFloor() const {
    std::lock_guard guard(lock_);
    return hardFloorLocked();
}

std::optional<QVTimeSource::Change> QVTimeSource::last() const {
    std::lock_guard guard(lock_);
    return last_;
}

void QVTimeSource::setHard(Clock::WallTime time) {
    if (time <= hardFloorLocked() || time > timeSourcePlus(floor, plausibleSpan)) return;
    hardTime_ = time;
    runtimeBase_ = 0;
    uptimeBase_ = uptime();
    persist();
}

void QVTimeSource::persist() {
    if (!anchorFile_) return;
    savedRuntime_ = runtimeLocked();
    const nlohmann::json stored{{"hard", toUnixSeconds(hardTime_)}, {"runtime", savedRuntime_}};
    createPrivateFolders(anchorFile_->parent_path());  // a failure shows when the file is written
    try {
        writeFileAtomically(*anchorFile_, stored.dump(), 0600);
    } catch (const FileError&) {
        // The old anchor stays; the next write tries again.
    }
}

void QVTimeSource::tick() {
    const bool synchronized = isSynchronized();
    std::lock_guard guard(lock_);
    if (synchronized) setHard(now());
    if (runtimeLocked() - savedRuntime_ > anchorWriteInterval) persist();
}

void QVTimeSource::reset() {
    std::lock_guard guard(lock_);
    hardTime_ = floor;
    runtimeBase_ = 0;
    uptimeBase_ = uptime();
    savedRuntime_ = 0;
    if (anchorFile_) {
        std::error_code ec;
        fs::remove(*anchorFile_, ec);
    }
}

std::pair<Clock::WallTime, Clock::WallTime> QVTimeSource::clientRange() const {
    std::lock_guard guard(lock_);
    const auto lower = std::max(floor, hardFloorLocked());
    return {timeSourcePlus(lower, -threshold), timeSourcePlus(floor, plausibleSpan)};
}

std::optional<QVTimeSource::Change> QVTimeSource::fromClient(Clock::WallTime time, const std::string& detail) {
    const auto current = now();
    if (std::fabs(timeSourceSecondsBetween(time, current)) <= threshold) return std::nullopt;
    const auto refusal =
        clientSetRefusal ? clientSetRefusal() : std::optional<std::string>("Stellen der Uhr durch Clients nicht freigegeben");
    if (refusal) {
        log("Uhr nicht gestellt (" + Source::client().display + (detail.empty() ? "" : ", " + detail) + "): " +
            isoText(time) + " – " + *refusal);
        return std::nullopt;
    }
    const auto [lower, upper] = clientRange();
    if (time >= lower && time <= upper) return set(time, current, Source::client(), detail);
    log("Uhr nicht gestellt (" + Source::client().display + (detail.empty() ? "" : ", " + detail) + "): " + isoText(time) +
        " liegt außerhalb von " + isoText(lower) + " … " + isoText(upper));
    return std::nullopt;
}

std::optional<QVTimeSource::Change> QVTimeSource::set(Clock::WallTime newTime, Clock::WallTime old, const Source& source,
                                                      const std::string& detail) {
    if (newTime < floor || newTime > timeSourcePlus(floor, plausibleSpan)) {
        log("Uhr nicht gestellt (" + source.display + "): " + isoText(newTime) + " liegt außerhalb des Plausiblen");
        return std::nullopt;
    }
    if (isSynchronized()) return std::nullopt;  // a synchronized clock is never set from outside
    Change change{old, newTime, source, detail, std::nullopt};
    {
        std::unique_lock guard(lock_);
        if (!apply(newTime)) {
            guard.unlock();
            log("Uhr nicht gestellt (" + source.display + "): keine Berechtigung (CAP_SYS_TIME fehlt?) – " + isoText(old) +
                " bleibt");
            return std::nullopt;
        }
        const double ahead = timeSourceSecondsBetween(newTime, hardFloorLocked());
        if (source == Source::client() && ahead > forwardSlack)
            change.warning = "Uhr vom gekoppelten Client " +
                             countText(static_cast<long long>(ahead / 86'400), "Tag", "Tage") +
                             " nach dem letzten sicheren Stand – Uhr des Rechners prüfen";
        last_ = change;
        persist();
    }
    log("Uhr gestellt: " + isoText(old) + " → " + isoText(newTime) + " (Quelle: " + source.display +
        (detail.empty() ? "" : ", " + detail) + ")" + (change.warning ? " – Warnung: " + *change.warning : ""));
    if (onChange) onChange(timeSourceSecondsBetween(newTime, old));
    return change;
}

}  // namespace qv
