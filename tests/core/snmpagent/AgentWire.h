#pragma once
// Building requests for the meter agent and taking its answers apart, for the agent tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/snmpagent/BER.h"

namespace agentwire {

namespace BER = qv::snmpagent::BER;
using Bytes = std::vector<std::uint8_t>;
using Arcs = std::vector<std::uint32_t>;

inline constexpr std::uint8_t get = 0xA0, getNext = 0xA1, response = 0xA2, set = 0xA3, getBulk = 0xA5;

inline void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline Bytes request(std::int64_t version, const std::string& community, std::uint8_t pdu,
                     const std::vector<Arcs>& oids, std::int64_t status = 0, std::int64_t index = 0,
                     const Bytes& requestID = BER::integer(4711)) {
    Bytes binds;
    for (const auto& oid : oids) {
        Bytes bind = BER::oid(oid);
        append(bind, {0x05, 0x00});
        append(binds, BER::tlv(0x30, bind));
    }
    Bytes body = requestID;
    append(body, BER::integer(status));
    append(body, BER::integer(index));
    append(body, BER::tlv(0x30, binds));
    Bytes message = BER::integer(version);
    append(message, BER::string(community));
    append(message, BER::tlv(pdu, body));
    return BER::tlv(0x30, message);
}

struct Bind {
    Arcs oid;
    std::uint8_t tag = 0;
    Bytes value;
    std::optional<std::int64_t> integer() const {
        if (tag != 0x02) return std::nullopt;
        return BER::readInt(value);
    }
    std::string text() const { return std::string(value.begin(), value.end()); }
};

struct Answer {
    std::int64_t version = -1;
    std::string community;
    std::uint8_t pdu = 0;
    Bytes requestID;  // content bytes
    std::int64_t status = -1;
    std::int64_t index = -1;
    std::vector<Bind> binds;
    std::size_t bindBytes = 0;  // encoded size of all varbinds
};

// Nothing when the answer does not decode.
inline std::optional<Answer> parse(const Bytes& bytes) {
    Answer a;
    const auto message = BER::read(bytes, 0);
    if (!message || message->tag != 0x30 || message->next != bytes.size()) return std::nullopt;
    const auto v = BER::read(message->value, 0);
    if (!v) return std::nullopt;
    const auto c = BER::read(message->value, v->next);
    if (!c) return std::nullopt;
    const auto p = BER::read(message->value, c->next);
    if (!p) return std::nullopt;
    a.version = BER::readInt(v->value).value_or(-1);
    a.community.assign(c->value.begin(), c->value.end());
    a.pdu = p->tag;
    const auto id = BER::read(p->value, 0);
    if (!id) return std::nullopt;
    const auto st = BER::read(p->value, id->next);
    if (!st) return std::nullopt;
    const auto ix = BER::read(p->value, st->next);
    if (!ix) return std::nullopt;
    const auto list = BER::read(p->value, ix->next);
    if (!list) return std::nullopt;
    a.requestID.assign(id->value.begin(), id->value.end());
    a.status = BER::readInt(st->value).value_or(-1);
    a.index = BER::readInt(ix->value).value_or(-1);
    a.bindBytes = list->value.size();
    std::size_t at = 0;
    while (at < list->value.size()) {
        const auto bind = BER::read(list->value, at);
        if (!bind) return std::nullopt;
        const auto name = BER::read(bind->value, 0);
        if (!name) return std::nullopt;
        const auto value = BER::read(bind->value, name->next);
        const auto oid = BER::readOID(name->value);
        if (!value || !oid) return std::nullopt;
        Bind b;
        b.oid = *oid;
        b.tag = value->tag;
        b.value.assign(value->value.begin(), value->value.end());
        a.binds.push_back(std::move(b));
        at = bind->next;
    }
    return a;
}

inline Arcs arcs(std::initializer_list<std::uint32_t> list) { return Arcs(list); }

inline Arcs concat(const Arcs& prefix, std::initializer_list<std::uint32_t> rest) {
    Arcs out = prefix;
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace agentwire
