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

    // ---- hooks of a test client (TestClient.h); in every other process they do nothing ----
    // The environment as the hooks read it.
    using Environment = std::map<std::string, std::string>;
    static Environment processEnvironment();
    // At the loop's start: with QUORVANTIS_TEST_DUMP set and not empty, writes the state dump to that
    // path every 2 s, restricted to the names of QUORVANTIS_TEST_DUMP_PARTS ("," separated) when set.
    static void testDumpStart();
    // Once, when the first full synchronisation is complete: QUORVANTIS_TEST_RENAME ("address=name")
    // renames network devices; QUORVANTIS_TEST_ACK (any value) acknowledges every open alarm of the
    // mirrored meters, checking again every 2 s for alarms that arrive later.
    static void testAfterSync();
    static void testAfterSync(const Environment& environment);
    // The dump's JSON object: "date", "synced", "connected", "lastError", "maLineCount" and one key
    // per mirror (all without a filter, else only the names in it).
    static nlohmann::json testDump(const std::optional<std::set<std::string>>& filter);
    // The part filter of QUORVANTIS_TEST_DUMP_PARTS: split at ",", empty items dropped.
    static std::set<std::string> testDumpFilter(const std::string& text);
    // Renames, in the mirrored "netconfig", every device whose "ip" equals the address before the
    // first "=" to the text after it, and writes the result as the setting "network.v1".
    static void testRename(const std::string& value);
    // Sends "alarms.ack" for every raised, unacknowledged event in the mirrored "meteralarms" that
    // was not sent before; returns how many it sent.
    static int testAcknowledgeAlarms();
    // Tests only: stops the dump and the acknowledging timer and forgets what they sent.
    static void resetTestHooksForTests();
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
