#pragma once
// The object table of a simulated SNMP agent and the answers of an SNMPv2c agent built on it:
// GET, GETNEXT and GETBULK. A simulator builds a fresh table for every request from its state.
#include "NetCore/snmp/SNMPBER.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

class SimulatedMIB {
public:
    // GETBULK answers stop before their bindings take more than this many bytes, so an answer
    // stays within one Ethernet frame like that of a real device.
    static constexpr std::size_t bulkBudget = 1400;
    static constexpr int maxRepetitions = 64;

    void add(SNMPOIDArcs oid, SNMPWireValue value);
    // base.index…
    void add(const SNMPOIDArcs& base, std::initializer_list<std::uint32_t> index, SNMPWireValue value);
    void add(const SNMPOIDArcs& base, const SNMPOIDArcs& index, SNMPWireValue value);

    // Sorts the table (after the last add). A later add of an OID already present replaces it.
    void finish();

    std::size_t size() const { return entries_.size(); }
    const std::vector<SNMPVarBind>& entries() const { return entries_; }
    const SNMPVarBind* find(const SNMPOIDArcs& oid) const;   // exactly this OID
    const SNMPVarBind* next(const SNMPOIDArcs& oid) const;   // the first entry above it

    // The GetResponse to a GET, GETNEXT or GETBULK request (any other PDU: nothing). The
    // request's version, community and request id are echoed.
    std::optional<SNMPMessage> respond(const SNMPMessage& request) const;

private:
    std::vector<SNMPVarBind> entries_;
    bool sorted_ = true;
};

// OID constants of the simulators' tables: parse dotted text known to be valid.
SNMPOIDArcs mibOID(std::string_view dotted);
// base followed by the arcs of `tail`.
SNMPOIDArcs mibOID(const SNMPOIDArcs& base, std::initializer_list<std::uint32_t> tail);

}  // namespace qv
