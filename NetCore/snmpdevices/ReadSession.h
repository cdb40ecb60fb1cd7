#pragma once
// Internal to the device readers: the requests of one reading and the small helpers that turn
// SNMP values into the texts and numbers of a reading.
//
// After the first request of a reading (which the readers make directly, so that its failure is
// the reading's failure), a table the device lacks or refuses is simply empty. A time-out or a
// socket error marks the device gone: every later request of the reading is skipped, so a device
// that stops answering halfway costs one time-out, not one per table.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "NetCore/snmp/SNMPOID.h"
#include "NetCore/snmp/SNMPValue.h"

namespace qv {

class SNMPSource;

namespace snmpread {

// Rows of one walk keyed by the arcs after its root.
using Table = std::map<SNMPOIDArcs, SNMPValue>;

class ReadSession {
public:
    explicit ReadSession(const SNMPSource& source) : source_(source) {}

    const SNMPSource& source() const { return source_; }
    bool gone() const { return gone_; }

    // The rows below `root`. A table is walked once per reading; asking again gives the same rows.
    const Table& walk(std::string_view root, int maxRows = 4096);
    // GETs in requests of at most `chunk` OIDs; a request that fails adds nothing.
    std::map<std::string, SNMPValue> get(const std::vector<std::string>& oids, std::size_t chunk = 35);

private:
    void failed(const std::exception& error);

    const SNMPSource& source_;
    bool gone_ = false;
    std::map<std::string, Table, std::less<>> walked_;
};

// Single-index rows: index -> value (rows with longer indexes are left out).
std::map<std::int64_t, SNMPValue> byIndex(const Table& table);

// A signed number of an integer, counter, gauge or ticks value.
std::optional<std::int64_t> integerOf(const SNMPValue& value);
std::optional<std::int64_t> integerOf(const std::map<std::string, SNMPValue>& values, const std::string& oid);
std::optional<double> numberOf(const SNMPValue& value);
std::optional<double> numberOf(const std::map<std::string, SNMPValue>& values, const std::string& oid);
// Display text of a value, trimmed of blanks and trailing NUL bytes; empty for null and noSuch.
std::string textOf(const SNMPValue& value);
std::string textOf(const std::map<std::string, SNMPValue>& values, const std::string& oid);
// Six bytes as "AA:BB:CC:DD:EE:FF"; empty for anything else.
std::string macText(std::span<const std::uint8_t> bytes);
// Lower case (Unicode) and blank trimming.
std::string lowered(std::string_view text);
std::string trimmed(std::string_view text);
// Text of a string value when it is printable, else its bytes as a MAC or hex text.
std::string identifierText(const SNMPValue& value);

}  // namespace snmpread
}  // namespace qv
