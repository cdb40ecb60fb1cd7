// The network event log: the newest 500 events in memory and one JSON line per event in
// "Netzwerk-Protokoll.jsonl" in the data folder; and the clearing of the collected data. A file
// with lines that cannot be read is kept aside as "….defekt" before its readable events are
// written back.
#include "Quorvantis/base/EventNoteSink.h"
#include "Quorvantis/base/RemoteActionSender.h"
#include "Quorvantis/base/UUIDText.h"
#include "Quorvantis/network/AttachedHealth.h"
#include "Quorvantis/network/NetworkMonitor.h"
#include "Quorvantis/network/HealthHandoff.h"
#include "Quorvantis/netextras/ExtrasAccumulator.h"
#include "Quorvantis/network/UIThrottle.h"
#include "platform/AtomicFile.h"
#include "platform/DamagedFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <set>
#include <unistd.h>

namespace qv {

namespace {

// Event texts carry device names, which need not be UTF-8: a line is written repaired, never lost.
std::string line(const NetEvent& event) {
    return event.toJSON().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

enum class Opened { appended, missing, refused };

// Appends to an existing file only; never creates one.
Opened appendTo(const std::filesystem::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Opened::missing : Opened::refused;
    std::size_t written = 0;
    while (written < text.size()) {
        const auto n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return Opened::appended;
}

// A file that exists but cannot be opened for reading and writing is someone else's to mend: it
// is never replaced, so its history is not lost.
bool existsButRefused(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno != ENOENT;
}

}  // namespace

void NetworkMonitor::log(NetEvent::Level level, const std::string& text, const std::string& source, bool cleared) {
    NetEvent event{UUIDText::random(), clock().now(), level, text, source, std::nullopt};
    if (cleared) event.cleared = true;
    events_.insert(events_.begin(), event);
    if (auto* recorder = EventNoteSink::installed())
        recorder->note(source, std::string(NetEvent::recorderText(level)), text);
    if (events_.size() > maxEvents) events_.resize(maxEvents);
    announceChange();
    appendEventLog(event);
}

void NetworkMonitor::alarm(const std::string& text, const std::string& source) {
    log(NetEvent::Level::alarm, text, source);
    if (healthCalls_ && config_.notify) healthCalls_->queueExtra(source, text);
}

void NetworkMonitor::appendEventLog(const NetEvent& event) {
    if (!eventLog_) return;
    const std::string text = line(event);
    switch (appendTo(*eventLog_, text)) {
        case Opened::appended:
            ++eventLogLines_;
            break;
        case Opened::missing:
            try {
                writeFileAtomically(*eventLog_, text);
            } catch (const std::exception&) {
            }
            eventLogLines_ = 1;
            break;
        case Opened::refused:
            return;
    }
    if (eventLogLines_ > eventLogRewriteLines) rewriteEventLog();
}

void NetworkMonitor::enableEventLog(const std::filesystem::path& location) {
    if (eventLog_ || client_) return;
    std::vector<NetEvent> loaded;
    bool unreadable = false;
    if (auto content = readFile(location)) {
        std::size_t start = 0;
        while (start < content->size()) {
            auto end = content->find('\n', start);
            if (end == std::string::npos) end = content->size();
            if (end > start) {
                const auto json = nlohmann::json::parse(content->begin() + static_cast<std::ptrdiff_t>(start),
                                                        content->begin() + static_cast<std::ptrdiff_t>(end), nullptr,
                                                        false);
                if (auto event = NetEvent::fromJSON(json)) loaded.push_back(std::move(*event));
                else unreadable = true;
            }
            start = end + 1;
        }
    }
    // The readable events are taken over and written back below; the file with the lines that could
    // not be read is kept aside first. If it cannot be moved, it is not written over: the events of
    // this run then stay in memory only.
    const bool keepFile = !unreadable || setDamagedFileAside(location, "Netzwerk-Protokoll").movedAside;
    std::set<std::string> known;
    for (const auto& event : events_) known.insert(event.id);
    std::vector<NetEvent> merged = events_;
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        if (!known.count(it->id)) merged.push_back(std::move(*it));
    std::stable_sort(merged.begin(), merged.end(), [](const NetEvent& a, const NetEvent& b) { return a.date > b.date; });
    if (merged.size() > maxEvents) merged.resize(maxEvents);
    events_ = std::move(merged);
    announceChange();
    if (!keepFile) return;
    eventLog_ = location;
    rewriteEventLog();
}

void NetworkMonitor::rewriteEventLog() {
    if (!eventLog_ || existsButRefused(*eventLog_)) return;
    std::string text;
    for (auto it = events_.rbegin(); it != events_.rend(); ++it) text += line(*it);
    try {
        writeFileAtomically(*eventLog_, text);
    } catch (const std::exception&) {
    }
    eventLogLines_ = static_cast<int>(events_.size());
}

void NetworkMonitor::clearEvents() {
    if (client_) {
        if (auto* sender = RemoteActionSender::installed()) sender->send("net.clearEvents", nlohmann::json::object());
        return;
    }
    events_.clear();
    announceChange();
    rewriteEventLog();
}

void NetworkMonitor::clearLightingData() {
    if (client_) {
        if (auto* sender = RemoteActionSender::installed()) sender->send("net.clearLighting", nlohmann::json::object());
        return;
    }
    accumulator().reset();
    universes_.clear();
    artNodes_.clear();
    ui().note("artNodes", uiSignature(artNodes_), clock().now());
    setSACNSources({});
    maStations_.clear();
    knownConflicts_.clear();
    knownSources_.clear();
    if (extras_) {
        std::lock_guard guard(extras_->lock);
        extras_->timecodes.clear();
    }
    announceChange();
    if (const auto& reset = HealthHandoff::shared().lightingReset) reset("Lichtdaten zurückgesetzt");
}

void NetworkMonitor::clearNetworkData() {
    if (client_) {
        if (auto* sender = RemoteActionSender::installed()) sender->send("net.clearNetwork", nlohmann::json::object());
        return;
    }
    events_.clear();
    rewriteEventLog();
    states_.clear();
    ui().note("states", uiSignature(states_), clock().now());
    announceChange();
}

}  // namespace qv
