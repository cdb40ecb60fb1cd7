#pragma once
// Reads switches, hosts, consoles, access points and lighting nodes over SNMP into a SwitchStatus.
//
//   qv::SNMPClient client("10.0.0.2", "public", 1.5, 1, 161);
//   auto status = qv::SwitchReader::read(client, qv::SwitchReader::ExtraOID::parse(device.extraOIDs));
//   status = qv::SwitchReader::refresh(client, status, /*multicast*/ true);   // the quick poll
//
// Every call blocks its thread for the SNMP exchanges (run it off the main queue). A reading
// fails with the client's error when its first request (the system group, or sysUpTime for a
// refresh) gets no answer; tables a device lacks, or that fail later, are simply left out.
#include <array>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "NetCore/snmpdevices/SwitchStatus.h"
#include "platform/Clock.h"

namespace qv {

class SNMPClient;
class SNMPSource;

class SwitchReader {
public:
    SwitchReader() = delete;

    // One user-defined extra value: read at `oid`, multiplied by `factor`.
    struct ExtraOID {
        std::string name;
        std::string oid;  // dotted, without a leading dot
        double factor = 1.0;
        bool operator==(const ExtraOID&) const = default;

        // One entry per line: a name, "=", the OID and optionally "*" or "×" and a factor
        // ("Temp CPU = .1.3.6.1.4.1.9.9 * 0,1"). Lines that do not parse are left out.
        static std::vector<ExtraOID> parse(const std::string& text);
    };

    // The memory of tables and columns that a host did not deliver, so they are not asked again
    // for 30 minutes. Thread-safe.
    class EmptyTables {
    public:
        static constexpr double expirySeconds = 1800;
        // Notes that `host` lacks `table` (now).
        void note(const std::string& host, const std::string& table);
        // True while a note is at most 1800 s old; an older note is forgotten.
        bool isEmpty(const std::string& host, const std::string& table);

    private:
        std::mutex lock_;
        std::map<std::string, Clock::WallTime> seen_;  // "<host>|<table>"
    };
    // The one process-wide memory.
    static EmptyTables emptyTables;

    // ifInDiscards, ifOutDiscards, ifOutErrors.
    static constexpr std::array<std::string_view, 3> discardColumns = {
        "1.3.6.1.2.1.2.2.1.13", "1.3.6.1.2.1.2.2.1.19", "1.3.6.1.2.1.2.2.1.20"};
    // True while the whole discard table, or all three columns, are noted empty for the host.
    static bool discardsSkipped(const std::string& host);

    // The full reading. Never asks the discard columns.
    static SwitchStatus read(const SNMPClient& client, const std::vector<ExtraOID>& extra = {});
    static SwitchStatus read(const SNMPSource& source, const std::vector<ExtraOID>& extra = {});

    // The quick reading on top of `previous`: a copy of it with a new time and uptime, every
    // port's link state and alias, and for ports that had link speed, octets and errors (and with
    // `multicast` the multicast counters, then the discard query).
    static SwitchStatus refresh(const SNMPClient& client, const SwitchStatus& previous, bool multicast);
    static SwitchStatus refresh(const SNMPSource& source, const SwitchStatus& previous, bool multicast);

    // The discard counters of the ports with link, unless the host is known to lack them.
    static void readDiscards(const SNMPClient& client, SwitchStatus& status);
    static void readDiscards(const SNMPSource& source, SwitchStatus& status);
};

}  // namespace qv
