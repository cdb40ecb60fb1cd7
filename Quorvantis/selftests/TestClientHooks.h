#pragma once
// The hooks of a test client (a copy of the program whose name ends in ".testclient", TestClient.h)
// in the client's poll loop: the state dump every 2 s and the scripted actions after the first full
// synchronisation. Every entry first asks TestClient::active(); in any other process nothing here
// runs, whatever the environment holds. No hook prints or ends the process. Main queue.
//
//   qv::TestClientHooks::install();   // at start-up of a client, before its poll loop starts
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>

namespace qv {

class TestClientHooks {
public:
    TestClientHooks() = delete;

    // The environment as the hooks read it.
    using Environment = std::map<std::string, std::string>;
    static Environment processEnvironment();
    // Makes the poll loop call the hooks below.
    static void install();
    // At the loop's start: with QUORVANTIS_TEST_DUMP set and not empty, writes the state dump to that
    // path every 2 s, restricted to the names of QUORVANTIS_TEST_DUMP_PARTS ("," separated) when set.
    static void dumpStart();
    // Once, when the first full synchronisation is complete: QUORVANTIS_TEST_RENAME ("address=name")
    // renames network devices; QUORVANTIS_TEST_ACK (any value) acknowledges every open alarm of the
    // mirrored meters, checking again every 2 s for alarms that arrive later.
    static void afterSync();
    static void afterSync(const Environment& environment);
    // The dump's JSON object: "date", "synced", "connected", "lastError", "maLineCount" and one key
    // per mirror (all without a filter, else only the names in it).
    static nlohmann::json dump(const std::optional<std::set<std::string>>& filter);
    // The part filter of QUORVANTIS_TEST_DUMP_PARTS: split at ",", empty items dropped.
    static std::set<std::string> dumpFilter(const std::string& text);
    // Renames, in the mirrored "netconfig", every device whose "ip" equals the address before the
    // first "=" to the text after it, and writes the result as the setting "network.v1".
    static void rename(const std::string& value);
    // Sends "alarms.ack" for every raised, unacknowledged event in the mirrored "meteralarms" that
    // was not sent before; returns how many it sent.
    static int acknowledgeAlarms();
    // Tests only: stops the dump and the acknowledging timer and forgets what they sent.
    static void resetForTests();
};

}  // namespace qv
