// The board store's start and stop, discovery answers, one-second poll cycle and monitoring results.
#include "Quorvantis/powerboards/TovrelindaxStore.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "NetCore/powerboards/TovrelindaxDiscovery.h"
#include "Quorvantis/blackbox/PowerBlackbox.h"
#include "Quorvantis/sites/SiteStore.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

constexpr const char* loopbackKey = "debug.tovrelindaxLoopback";

bool loopbackSetting() {
    const auto stored = UserDefaults::standard().get(loopbackKey);
    return stored && stored->is_boolean() && stored->get<bool>();
}

// The text in its composed form, so that canonically equivalent names sort as equal.
std::string composed(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    const auto normalized = nfc->normalize(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status)) return text;
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

}  // namespace

// The one-second poll loop: a chain of delayed cycles on the main queue, ended by stop().
struct TovrelindaxStore::PollTask {
    bool cancelled = false;
    TimerHandle pending;
};

void TovrelindaxStore::schedulePoll(std::shared_ptr<PollTask> task, bool first) {
    auto cycle = [task] {
        if (task->cancelled) return;
        shared().pollAll();
        if (!task->cancelled) schedulePoll(task, false);
    };
    if (first) mainQueue().post(std::move(cycle));
    else task->pending = mainQueue().postAfter(std::chrono::seconds(1), std::move(cycle));
}

void TovrelindaxStore::start(NetworkLink network) {
    if (running_) return;
    network_ = std::move(network);
    running_ = true;
    startedAt_ = clock().monotonicNow();
    unheardEnded_ = false;
    discovery_ = transport_.discovery ? transport_.discovery([](Tovrelindax::Rack rack) {
        postIfAlive(mainQueue(), [rack = std::move(rack)]() mutable { shared().received(std::move(rack)); });
    }) : nullptr;
    if (discovery_) {
        discovery_->setIncludeLoopback(loopback_ || loopbackSetting());
        if (network_.acceptInterface) discovery_->setInterfaceFilter(network_.acceptInterface);
        discovery_->start();
    }
    poll_ = std::make_shared<PollTask>();
    schedulePoll(poll_, true);
}

void TovrelindaxStore::setLoopback(bool on) {
    loopback_ = on;
    if (discovery_) discovery_->setIncludeLoopback(on || loopbackSetting());
}

void TovrelindaxStore::stop() {
    if (discovery_) discovery_->stop();
    discovery_.reset();
    if (poll_) {
        poll_->cancelled = true;
        poll_->pending.cancel();
    }
    poll_.reset();
    running_ = false;
}

void TovrelindaxStore::stopIfOrphaned() {
    if (running_ && !networkAlive()) stop();
}

bool TovrelindaxStore::networkAlive() const { return network_.alive && network_.alive(); }

void TovrelindaxStore::log(LogLevel level, const std::string& text, bool cleared) const {
    if (networkAlive() && network_.log) network_.log(level, text, cleared);
}

void TovrelindaxStore::received(Tovrelindax::Rack rack) {
    const auto now = clock().monotonicNow();
    const auto it = std::find_if(racks.begin(), racks.end(),
                                 [&rack](const RackState& state) { return state.rack.mac == rack.mac; });
    if (it != racks.end()) {
        const double gap = silence(*it);
        it->rack = rack;
        heardAt_[rack.mac] = now;
        noteRack(rack.mac);
        if (gap >= silenceLimit) returnedBoard(rack);
        return;
    }
    // Made-up announcements must not grow the store, the log and the connections without end:
    // beyond the cap only the boards already known are followed.
    if (racks.size() >= maxRacks) return;
    RackState state;
    state.rack = rack;
    racks.push_back(std::move(state));
    heardAt_[rack.mac] = now;
    noteRacks();
    std::vector<std::pair<std::string, RackState>> keyed;
    keyed.reserve(racks.size());
    for (auto& each : racks) keyed.emplace_back(composed(each.rack.displayName()), std::move(each));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    racks.clear();
    for (auto& [key, each] : keyed) racks.push_back(std::move(each));
    noteRacks();
    log(LogLevel::info, "Tovrelindax-Verteiler gefunden: " + rack.displayName() + " (" +
                            (rack.location.empty() ? rack.ipv4 : rack.location) + ") über " + rack.interfaceName);
}

void TovrelindaxStore::pollAll() {
    const auto at = clock().now();
    if (!unheardEnded_ && toSeconds(clock().monotonicNow() - startedAt_) >= staleProblemAge) {
        unheardEnded_ = true;
        endUnheard();
    }
    const auto count = racks.size();
    for (std::size_t i = 0; i < count && i < racks.size(); ++i) {
        if (silence(racks[i]) >= silenceLimit) lostBoard(racks[i]);
        const auto& state = racks[i];
        if (silence(state) >= silenceLimit || fetching_.contains(state.rack.mac)) continue;
        fetching_.insert(state.rack.mac);
        fetch(state.rack, at);
    }
}

void TovrelindaxStore::fetch(const Tovrelindax::Rack& rack, Clock::WallTime at) {
    MainQueue* queue = &mainQueue();
    auto request = transport_.fetch;
    auto work = [request = std::move(request), rack, at, queue] {
        FetchResult result;
        try {
            result = request(rack, fetchTimeout);
        } catch (const std::exception& error) {
            result = std::string(error.what());
        } catch (...) {
            result = std::string("Unbekannter Fehler");
        }
        postIfAlive(*queue, [result = std::move(result), mac = rack.mac, at]() mutable {
            shared().apply(std::move(result), mac, at);
        });
    };
    if (transport_.detach) transport_.detach(std::move(work));
    else work();
}

void TovrelindaxStore::apply(FetchResult result, const std::string& mac, Clock::WallTime at) {
    fetching_.erase(mac);
    const auto it = std::find_if(racks.begin(), racks.end(),
                                 [&mac](const RackState& state) { return state.rack.mac == mac; });
    if (it == racks.end()) return;
    std::optional<std::string> site;
    if (const auto* found = SiteStore::shared().site("rack:" + mac)) site = found->name;
    const auto name = it->rack.displayName();
    if (auto* error = std::get_if<std::string>(&result)) {
        if (!it->error) PowerBlackbox::shared().rackLost(mac, name, site, *error, at);
        it->error = std::move(*error);
        noteRack(mac);
        return;
    }
    auto& data = std::get<Tovrelindax::MonitoringData>(result);
    PowerBlackbox::shared().rack(mac, name, site, data, at);
    // In place: a copy of the state would copy fifteen minutes of every channel's history.
    auto& state = *it;
    auto previous = std::move(state.data);
    state.data = std::move(data);
    state.error.reset();
    state.lastData = at;
    record(state, *state.data, at, historyLength_);
    noteRack(mac);
    checkAlarms(state, previous);
    closeUnseen(state);
}

}  // namespace qv
