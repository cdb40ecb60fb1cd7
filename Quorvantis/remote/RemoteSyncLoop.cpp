// The client's poll loop of RemoteSync (the flags live in RemoteSync.cpp).
#include <map>
#include <memory>
#include <set>

#include "Quorvantis/base/ClientMode.h"
#include "Quorvantis/remote/PairingStore.h"
#include "Quorvantis/remote/RemoteClient.h"
#include "Quorvantis/remote/RemoteRegistry.h"
#include "Quorvantis/remote/RemoteSync.h"
#include "Quorvantis/remote/TokenStore.h"
#include "platform/MainQueue.h"

namespace qv {

namespace {

struct PollLoopState {
    bool started = false;
    std::map<std::string, Clock::WallTime> due;
    std::map<std::string, std::string> hashes;
    std::set<std::string> receivedOnce;
    std::uint64_t refreshSeen = 0;
};

PollLoopState& pollLoop() {
    static PollLoopState state;
    return state;
}

bool pollLoopPaired() {
    if (TokenStore::read(RemoteClient::account())) return true;
    return !PairingStore::index(PairingStore::Kind::server).empty();
}

// refreshSoon() only counts; the loop moves every known due time to the past when it sees a new count.
void takeRefreshRequests(const std::set<std::string>& except) {
    auto& loop = pollLoop();
    const auto requests = RemoteSync::refreshRequests();
    if (requests == loop.refreshSeen) return;
    loop.refreshSeen = requests;
    for (auto& [name, when] : loop.due)
        if (!except.count(name)) when = Clock::WallTime::min();
}

void pollLoopNext() {
    mainQueue().postAfter(fromSeconds(RemoteSync::pause), [] { RemoteSync::tick(pollLoopNext); });
}

void finishFirstSync() {
    auto& loop = pollLoop();
    if (RemoteSync::synced()) return;
    const auto& registered = RemoteRegistry::mirrors();
    std::set<std::string> expected;
    const auto info = RemoteClient::shared().serverInfo.find("mirrors");
    if (info != RemoteClient::shared().serverInfo.end()) {
        std::size_t at = 0;
        const std::string& list = info->second;
        while (at <= list.size()) {
            const auto comma = std::min(list.find(',', at), list.size());
            const std::string name = list.substr(at, comma - at);
            if (!name.empty() && registered.count(name)) expected.insert(name);
            at = comma + 1;
        }
    }
    if (info == RemoteClient::shared().serverInfo.end() || info->second.empty())
        for (const auto& [name, mirror] : registered) expected.insert(name);
    if (expected.empty()) return;
    for (const auto& name : expected)
        if (!loop.receivedOnce.count(name)) return;
    RemoteSync::setSynced(true);
    // Once in the life of the process: `synced` never turns false.
    if (const auto& firstSync = RemoteSync::testHooks().firstSync) firstSync();
}

void pollParts(Clock::WallTime now, std::function<void()> done) {
    auto& loop = pollLoop();
    takeRefreshRequests({});
    const auto mirrors = RemoteRegistry::mirrors();  // one snapshot for the whole tick
    std::map<std::string, std::string> request;
    for (const auto& [name, mirror] : mirrors) {
        const auto it = loop.due.find(name);
        if (it == loop.due.end() || it->second <= now) {
            const auto hash = loop.hashes.find(name);
            request[name] = hash == loop.hashes.end() ? "-" : hash->second;
        }
    }
    if (request.empty() || !pollLoopPaired()) {
        done();
        return;
    }
    RemoteClient::shared().state(request, [now, mirrors, request, done](std::vector<RemoteFrames::Part> parts,
                                                                        std::exception_ptr error) {
        auto& loop = pollLoop();
        auto& client = RemoteClient::shared();
        std::set<std::string> asked;
        for (const auto& [name, hash] : request) asked.insert(name);
        if (error) {
            client.setLastError("Server nicht erreichbar: " + RemoteClient::errorText(error), RemoteClient::ErrorSource::sync);
            for (const auto& name : asked) loop.due[name] = now + fromSeconds(RemoteSync::failureDelay);
            takeRefreshRequests(asked);
            done();
            return;
        }
        for (const auto& part : parts) {
            // A hash is kept only for a state this client holds: after a failed apply the next poll
            // must fetch the payload again instead of hearing "unchanged".
            if (!part.data) continue;
            const auto mirror = mirrors.find(part.name);
            if (mirror == mirrors.end() || !mirror->second) continue;
            try {
                ScopedRemoteApplying applying;
                mirror->second->applyRemote(*part.data);
                loop.hashes[part.name] = part.hash;
                loop.receivedOnce.insert(part.name);
            } catch (...) {
                loop.hashes.erase(part.name);
                client.setLastError("Bereich " + part.name + ": " + RemoteClient::errorText(std::current_exception()),
                                    RemoteClient::ErrorSource::sync);
            }
        }
        finishFirstSync();
        for (const auto& name : asked) {
            const auto mirror = mirrors.find(name);
            loop.due[name] = now + fromSeconds(mirror != mirrors.end() && mirror->second ? mirror->second->remoteInterval() : 0);
        }
        takeRefreshRequests(asked);
        done();
    });
}

}  // namespace

void RemoteSync::resetLoopForTests() {
    auto& loop = pollLoop();
    loop.due.clear();
    loop.hashes.clear();
    loop.receivedOnce.clear();
    loop.refreshSeen = refreshRequests();
    setSynced(false);
}

void RemoteSync::refetch(const std::set<std::string>& names) {
    auto& loop = pollLoop();
    for (const auto& name : names) {
        loop.hashes.erase(name);
        loop.due[name] = Clock::WallTime::min();
    }
}

RemoteSync::TestHooks& RemoteSync::testHooks() {
    static TestHooks hooks;
    return hooks;
}

void RemoteSync::start() {
    auto& loop = pollLoop();
    if (!ClientMode::active() || loop.started) return;
    loop.started = true;
    loop.refreshSeen = refreshRequests();
    if (const auto& loopStarted = testHooks().loopStarted) loopStarted();
    mainQueue().post([] { tick(pollLoopNext); });
}

void RemoteSync::tick(std::function<void()> done) {
    // While an operation talks to another address (a pairing link, an update push), the loop of the
    // stored server waits: its requests must not go to that other device.
    if (ClientMode::overrideURL()) {
        done();
        return;
    }
    const auto now = clock().now();
    auto& client = RemoteClient::shared();
    const bool helloDue = !client.lastHello || now - *client.lastHello > fromSeconds(helloInterval);
    if (pollLoopPaired() && helloDue) {
        client.hello([now, done](std::exception_ptr) { pollParts(now, done); });  // a failed hello is tried next tick
        return;
    }
    pollParts(now, done);
}

}  // namespace qv
