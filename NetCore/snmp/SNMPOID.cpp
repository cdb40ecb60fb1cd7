#include "NetCore/snmp/SNMPOID.h"

#include <algorithm>

namespace qv::SNMPOID {

namespace {
constexpr std::size_t maxArcs = 128;
}

std::optional<SNMPOIDArcs> parse(std::string_view text) {
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    SNMPOIDArcs arcs;
    std::uint64_t current = 0;
    bool haveDigit = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (!haveDigit || arcs.size() == maxArcs) return std::nullopt;
            arcs.push_back(static_cast<std::uint32_t>(current));
            current = 0;
            haveDigit = false;
            continue;
        }
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        current = current * 10 + static_cast<std::uint64_t>(c - '0');
        if (current > 0xFFFFFFFFull) return std::nullopt;
        haveDigit = true;
    }
    if (arcs.size() < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40)) return std::nullopt;
    return arcs;
}

std::string format(const SNMPOIDArcs& arcs) {
    std::string text;
    text.reserve(arcs.size() * 4);
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        if (i > 0) text.push_back('.');
        text += std::to_string(arcs[i]);
    }
    return text;
}

int compare(const SNMPOIDArcs& a, const SNMPOIDArcs& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool isBelow(const SNMPOIDArcs& oid, const SNMPOIDArcs& root) {
    return oid.size() > root.size() && std::equal(root.begin(), root.end(), oid.begin());
}

}  // namespace qv::SNMPOID
