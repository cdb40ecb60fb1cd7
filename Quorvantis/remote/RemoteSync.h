#pragma once
// The client's poll loop and its synchronisation flags. Every 0.5 s (counted from the end of the
// previous tick) a tick greets the server when no hello succeeded in the last 300 s, asks in one
// state request for every mirrored part that is due (with the hash it holds), hands each new payload
// to its mirror with `applying` set, and schedules each asked part again after its mirror's interval
// (3 s after a failed request). `synced` turns true once every part that the server announced and
// this client registered has been applied. Main queue.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>

namespace qv {

class RemoteSync {
public:
    RemoteSync() = delete;

    // True once the first complete synchronisation with the server has finished.
    static bool synced();
    static void setSynced(bool value);
    // True while a received snapshot is handed to a mirror's applyRemote().
    static bool applying();
    static void setApplying(bool value);

    // Starts the loop once; does nothing outside client mode.
    static void start();
    // One poll; `done` runs when it has ended.
    static void tick(std::function<void()> done);
    // Tests only: forgets what the loop holds (due times, hashes, received parts) and the sync flag.
    static void resetLoopForTests();
    static constexpr double pause = 0.5;
    static constexpr double failureDelay = 3.0;
    static constexpr double helloInterval = 300.0;

    // Marks every registered mirror as due now, so the next poll fetches all of them at once.
    static void refreshSoon();
    // Forgets the held versions of these parts and makes them due, so that the next poll fetches
    // them whole: for parts whose earlier payload was applied before what they refer to had arrived.
    // A part of the running tick is due again after its interval (the tick's schedule wins).
    static void refetch(const std::set<std::string>& names);
    // How often refreshSoon() was asked for; the poll loop compares it with the count it last saw.
    static std::uint64_t refreshRequests();

    // What a test client does besides polling (TestClient.h): called at the loop's start and once
    // after the first full synchronisation. Set by the start-up table; empty in every other process.
    struct TestHooks {
        std::function<void()> loopStarted;
        std::function<void()> firstSync;
    };
    static TestHooks& testHooks();
};

// Sets RemoteSync::applying for its lifetime.
class ScopedRemoteApplying {
public:
    ScopedRemoteApplying();
    ~ScopedRemoteApplying();
    ScopedRemoteApplying(const ScopedRemoteApplying&) = delete;
    ScopedRemoteApplying& operator=(const ScopedRemoteApplying&) = delete;

private:
    bool previous_;
};

}  // namespace qv
