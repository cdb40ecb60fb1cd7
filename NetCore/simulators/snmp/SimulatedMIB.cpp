#include "NetCore/simulators/snmp/SimulatedMIB.h"

#include <algorithm>
#include <stdexcept>

namespace qv {

namespace {

bool entryLess(const SNMPVarBind& a, const SNMPVarBind& b) { return SNMPOID::less(a.oid, b.oid); }

// Bytes one binding takes in a message (SEQUENCE { OID, value } with their headers).
std::size_t encodedSize(const SNMPVarBind& binding) {
    const auto tlv = [](std::size_t content) {
        return 1 + (content < 0x80 ? 1 : content < 0x100 ? 2 : content < 0x10000 ? 3 : 4) + content;
    };
    return tlv(tlv(SNMPBER::oidContent(binding.oid).size()) + tlv(binding.value.content.size()));
}

}  // namespace

SNMPOIDArcs mibOID(std::string_view dotted) {
    auto arcs = SNMPOID::parse(dotted);
    if (!arcs) throw std::logic_error("invalid OID constant");
    return std::move(*arcs);
}

SNMPOIDArcs mibOID(const SNMPOIDArcs& base, std::initializer_list<std::uint32_t> tail) {
    SNMPOIDArcs oid = base;
    oid.insert(oid.end(), tail.begin(), tail.end());
    return oid;
}

void SimulatedMIB::add(SNMPOIDArcs oid, SNMPWireValue value) {
    if (!entries_.empty() && !SNMPOID::less(entries_.back().oid, oid)) sorted_ = false;
    entries_.push_back({std::move(oid), std::move(value)});
}

void SimulatedMIB::add(const SNMPOIDArcs& base, std::initializer_list<std::uint32_t> index, SNMPWireValue value) {
    add(mibOID(base, index), std::move(value));
}

void SimulatedMIB::add(const SNMPOIDArcs& base, const SNMPOIDArcs& index, SNMPWireValue value) {
    SNMPOIDArcs oid = base;
    oid.insert(oid.end(), index.begin(), index.end());
    add(std::move(oid), std::move(value));
}

void SimulatedMIB::finish() {
    if (sorted_) return;
    std::stable_sort(entries_.begin(), entries_.end(), entryLess);
    // Of equal OIDs the last one added wins.
    std::vector<SNMPVarBind> unique;
    unique.reserve(entries_.size());
    for (auto& entry : entries_) {
        if (!unique.empty() && unique.back().oid == entry.oid)
            unique.back() = std::move(entry);
        else
            unique.push_back(std::move(entry));
    }
    entries_ = std::move(unique);
    sorted_ = true;
}

const SNMPVarBind* SimulatedMIB::find(const SNMPOIDArcs& oid) const {
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), oid,
                                        [](const SNMPVarBind& entry, const SNMPOIDArcs& key) {
                                            return SNMPOID::less(entry.oid, key);
                                        });
    if (found == entries_.end() || found->oid != oid) return nullptr;
    return &*found;
}

const SNMPVarBind* SimulatedMIB::next(const SNMPOIDArcs& oid) const {
    const auto found = std::upper_bound(entries_.begin(), entries_.end(), oid,
                                        [](const SNMPOIDArcs& key, const SNMPVarBind& entry) {
                                            return SNMPOID::less(key, entry.oid);
                                        });
    if (found == entries_.end()) return nullptr;
    return &*found;
}

std::optional<SNMPMessage> SimulatedMIB::respond(const SNMPMessage& request) const {
    SNMPMessage reply;
    reply.version = request.version;
    reply.community = request.community;
    reply.type = SNMPPDUType::response;
    reply.requestID = request.requestID;

    switch (request.type) {
        case SNMPPDUType::get:
            for (const auto& asked : request.varBinds) {
                if (const auto* entry = find(asked.oid)) {
                    reply.varBinds.push_back(*entry);
                    continue;
                }
                // The object exists when some instance shares the OID without its last arc.
                SNMPOIDArcs column = asked.oid;
                if (!column.empty()) column.pop_back();
                const auto* after = next(column);
                const bool objectKnown = !column.empty() && after && SNMPOID::isBelow(after->oid, column);
                reply.varBinds.push_back(
                    {asked.oid, objectKnown ? SNMPWireValue::noSuchInstance() : SNMPWireValue::noSuchObject()});
            }
            return reply;
        case SNMPPDUType::getNext:
            for (const auto& asked : request.varBinds) {
                if (const auto* entry = next(asked.oid))
                    reply.varBinds.push_back(*entry);
                else
                    reply.varBinds.push_back({asked.oid, SNMPWireValue::endOfMibView()});
            }
            return reply;
        case SNMPPDUType::getBulk: {
            const auto count = static_cast<std::int64_t>(request.varBinds.size());
            const auto nonRepeaters = static_cast<std::size_t>(std::clamp<std::int64_t>(request.errorStatus, 0, count));
            const auto repetitions = std::clamp<std::int64_t>(request.errorIndex, 0, maxRepetitions);
            std::size_t used = 0;
            const auto take = [&](SNMPVarBind binding) {
                const std::size_t size = encodedSize(binding);
                // One binding always fits, however long, so that a walk can go on.
                if (!reply.varBinds.empty() && used + size > bulkBudget) return false;
                used += size;
                reply.varBinds.push_back(std::move(binding));
                return true;
            };
            for (std::size_t i = 0; i < nonRepeaters; ++i) {
                const auto& asked = request.varBinds[i].oid;
                const auto* entry = next(asked);
                if (!take(entry ? *entry : SNMPVarBind{asked, SNMPWireValue::endOfMibView()})) return reply;
            }
            std::vector<SNMPOIDArcs> cursors;
            for (std::size_t i = nonRepeaters; i < request.varBinds.size(); ++i)
                cursors.push_back(request.varBinds[i].oid);
            for (std::int64_t round = 0; round < repetitions && !cursors.empty(); ++round) {
                bool anyLeft = false;
                for (auto& cursor : cursors) {
                    const auto* entry = next(cursor);
                    if (entry) {
                        anyLeft = true;
                        if (!take(*entry)) return reply;
                        cursor = entry->oid;
                    } else if (!take({cursor, SNMPWireValue::endOfMibView()})) {
                        return reply;
                    }
                }
                if (!anyLeft) break;
            }
            return reply;
        }
        default: return std::nullopt;
    }
}

}  // namespace qv
