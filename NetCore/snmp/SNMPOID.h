#pragma once
// Object identifiers of SNMP: a list of unsigned 32-bit arcs, shown as dotted decimal text
// without a leading dot ("1.3.6.1.2.1.1.5.0").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

using SNMPOIDArcs = std::vector<std::uint32_t>;

namespace SNMPOID {

// Dotted decimal text, one leading dot allowed. Nothing for empty text, an empty arc, a
// character other than digits and dots, an arc above 4294967295, fewer than two arcs, a first
// arc above 2, or a second arc of 40 or more under the first arcs 0 and 1 (such a pair has no
// BER form), or more than 128 arcs.
std::optional<SNMPOIDArcs> parse(std::string_view text);

// The arcs joined by dots, no leading dot; empty text for an empty list.
std::string format(const SNMPOIDArcs& arcs);

// Arc by arc order; a list sorts after each of its prefixes.
int compare(const SNMPOIDArcs& a, const SNMPOIDArcs& b);
inline bool less(const SNMPOIDArcs& a, const SNMPOIDArcs& b) { return compare(a, b) < 0; }

// True when `oid` lies strictly below `root`: it begins with all arcs of root and has more.
bool isBelow(const SNMPOIDArcs& oid, const SNMPOIDArcs& root);

}  // namespace SNMPOID

}  // namespace qv
