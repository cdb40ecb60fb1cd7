#pragma once
// An SNMP agent in memory for the reader tests: a sorted table of OIDs and values, answered with
// the semantics of SNMPClient (GET gives noSuch for missing objects, a walk the rows below a
// root). It can fall silent (time-out), refuse single tables and count what was asked.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "NetCore/net/NetError.h"
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmp/SNMPOID.h"
#include "NetCore/snmpdevices/SNMPSource.h"

namespace fake {

using qv::SNMPValue;

class Source : public qv::SNMPSource {
public:
    explicit Source(std::string host = "10.9.9.9") : host_(std::move(host)) {}

    void set(const std::string& oid, SNMPValue value) { table_[*qv::SNMPOID::parse(oid)] = std::move(value); }
    void erase(const std::string& oid) { table_.erase(*qv::SNMPOID::parse(oid)); }
    // Every object below `root` is gone.
    void eraseBelow(const std::string& root) {
        const auto r = *qv::SNMPOID::parse(root);
        for (auto it = table_.begin(); it != table_.end();) it = qv::SNMPOID::isBelow(it->first, r) ? table_.erase(it) : std::next(it);
    }
    void setSilent(bool silent) { silent_ = silent; }
    // Walks of this root fail with an SNMP error status.
    void refuseWalk(const std::string& root) { refused_.insert(root); }
    // GET requests fail (time-out) while set.
    void failGets(bool fail) { failGets_ = fail; }
    // Every request after the first `count` times out (a device that stops answering).
    void answerOnly(int count) { answerOnly_ = count; }

    int requests() const { return requests_; }
    // Every OID asked by a GET, in order.
    std::vector<std::string> asked() const {
        std::lock_guard guard(lock_);
        return asked_;
    }
    // Every root walked, in order.
    std::vector<std::string> walked() const {
        std::lock_guard guard(lock_);
        return walked_;
    }
    void clearAsked() {
        std::lock_guard guard(lock_);
        asked_.clear();
        walked_.clear();
    }

    std::string host() const override { return host_; }

    std::map<std::string, SNMPValue> get(const std::vector<std::string>& oids) const override {
        if (++requests_ > answerOnly_ || silent_ || failGets_) throw qv::NetError::timeout();
        std::map<std::string, SNMPValue> out;
        std::lock_guard guard(lock_);
        for (const auto& oid : oids) {
            asked_.push_back(oid);
            const auto arcs = qv::SNMPOID::parse(oid);
            if (!arcs) throw qv::NetError::protocolError("Ungültige OID: " + oid);
            const auto it = table_.find(*arcs);
            out[qv::SNMPOID::format(*arcs)] = it == table_.end() ? SNMPValue::noSuch() : it->second;
        }
        return out;
    }

    std::map<std::string, SNMPValue> getOnce(const std::vector<std::string>& oids) const override { return get(oids); }

    std::vector<Row> walk(const std::string& root, int maxRows) const override {
        if (++requests_ > answerOnly_ || silent_) throw qv::NetError::timeout();
        {
            std::lock_guard guard(lock_);
            walked_.push_back(root);
        }
        if (refused_.count(root)) throw qv::SNMPClient::SNMPStatusError(5, 1);
        const auto r = *qv::SNMPOID::parse(root);
        std::vector<Row> rows;
        for (auto it = table_.upper_bound(r); it != table_.end() && qv::SNMPOID::isBelow(it->first, r); ++it) {
            if (static_cast<int>(rows.size()) >= maxRows) break;
            rows.emplace_back(qv::SNMPOID::format(it->first), it->second);
        }
        return rows;
    }

private:
    std::string host_;
    std::map<qv::SNMPOIDArcs, SNMPValue> table_;
    std::set<std::string> refused_;
    bool silent_ = false;
    bool failGets_ = false;
    int answerOnly_ = 1 << 30;
    mutable std::atomic<int> requests_{0};
    mutable std::mutex lock_;
    mutable std::vector<std::string> asked_;
    mutable std::vector<std::string> walked_;
};

// A host text used by no other test of this process: the reader's memory of missing tables is
// process-wide and outlives a test (also across --gtest_repeat).
inline std::string uniqueHost(const std::string& base) {
    static std::atomic<int> counter{0};
    return base + "#" + std::to_string(++counter);
}

inline SNMPValue i(std::int64_t v) { return SNMPValue::integer(v); }
inline SNMPValue s(const std::string& v) { return SNMPValue::string(v); }
inline SNMPValue c(std::uint64_t v) { return SNMPValue::counter(v); }
inline SNMPValue g(std::uint64_t v) { return SNMPValue::gauge(v); }
inline SNMPValue t(std::uint64_t v) { return SNMPValue::ticks(v); }
inline SNMPValue o(const std::string& v) { return SNMPValue::oid(v); }
inline SNMPValue bytes(std::initializer_list<std::uint8_t> b) {
    const std::vector<std::uint8_t> v(b);
    return SNMPValue::string(std::span<const std::uint8_t>(v));
}

}  // namespace fake
