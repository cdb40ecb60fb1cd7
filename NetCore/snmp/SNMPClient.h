#pragma once
// SNMP version 2c client over UDP, for one agent. Creating it sends nothing and cannot fail;
// every request blocks the calling thread for at most (retries + 1) × timeout and may be made
// from any thread (the client only holds its settings).
//
// Failures:
//   NetError::socket      "Netzwerkfehler: …" — no socket, a send that fails, a host that is not
//                         a dotted IPv4 address
//   NetError::protocolError "Ungültige SNMP-Antwort" — a reply from the agent that does not
//                         decode; "Ungültige OID: …" — an OID text that does not parse
//   NetError::timeout     "Zeitüberschreitung" — no answer within timeout and retries
//   SNMPClient::SNMPStatusError "SNMP-Fehler <status>" — a reply with an error status
// Only a time-out leads to a repeat; every other failure ends the request at once.
//
// Built-in simulators register their loopback address (127.x.y.z) with their agent port in the
// redirect table below; a client for such a host talks to 127.0.0.1 at that port instead of the
// given one. The table is read at every request.
#include "NetCore/snmp/SNMPValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class SNMPClient {
public:
    using Value = SNMPValue;
    // One variable binding: OID text without a leading dot, and its value.
    using Row = std::pair<std::string, Value>;

    // A reply whose error status is not 0.
    class SNMPStatusError : public std::runtime_error {
    public:
        SNMPStatusError(std::int64_t status, std::int64_t index);
        std::int64_t status() const { return status_; }
        std::int64_t index() const { return index_; }

    private:
        std::int64_t status_;
        std::int64_t index_;
    };

    // GETBULK max-repetitions of a walk.
    static constexpr int bulkRepetitions = 12;
    // The error status that ends a walk without error.
    static constexpr std::int64_t noSuchName = 2;

    // host: dotted IPv4 text; timeout: seconds to wait for each answer; retries: repeats after a
    // time-out (negative counts as 0); port: the agent's UDP port.
    SNMPClient(std::string host, std::string community, double timeout, int retries, std::uint16_t port);

    const std::string& host() const { return host_; }  // as given, also when redirected
    const std::string& community() const { return community_; }
    double timeout() const { return timeout_; }
    int retries() const { return retries_; }
    std::uint16_t port() const { return port_; }

    // One GET for all OIDs (dotted text, one leading dot allowed), repeated after a time-out.
    // Result: OID text of each answered binding (as the agent names it, without leading dot) to
    // its value; an object the agent lacks comes back as `noSuch`. An empty list sends nothing.
    std::map<std::string, Value> get(const std::vector<std::string>& oids) const;
    // The same, sent once: no repeat after a time-out.
    std::map<std::string, Value> getOnce(const std::vector<std::string>& oids) const;

    // One GETNEXT for all OIDs: the bindings of the reply in order.
    std::vector<Row> getNext(const std::vector<std::string>& oids) const;
    // One GETBULK: the bindings of the reply in order.
    std::vector<Row> getBulk(const std::vector<std::string>& oids, int nonRepeaters, int maxRepetitions) const;

    // The bindings below `root` in the agent's order: one GETNEXT, then GETBULK with
    // max-repetitions 12; after a GETBULK time-out the rest of the walk uses GETNEXT. It ends at
    // an empty reply, a `noSuch` value, the first OID outside root, an OID not above the one
    // before, or once at least maxRows rows are gathered (the last bulk reply may add up to 11
    // more). Error status noSuchName (2) ends it with the rows gathered; every other failure is
    // thrown and the rows are dropped. maxRows of 0 or less gives an empty list without traffic.
    std::vector<Row> walk(const std::string& root, int maxRows) const;

    // The redirect table of the built-in simulators (process-wide, thread-safe).
    static void redirect(const std::string& address, std::uint16_t port);
    static void removeRedirect(const std::string& address);
    static std::optional<std::uint16_t> redirectedPort(const std::string& address);

private:
    std::string host_;
    std::string community_;
    double timeout_;
    int retries_;
    std::uint16_t port_;
};

}  // namespace qv
