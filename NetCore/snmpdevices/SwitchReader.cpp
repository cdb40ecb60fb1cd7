#include "NetCore/snmpdevices/SwitchReader.h"

#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/SNMPSource.h"
#include "NetCore/snmpdevices/SwitchReaderParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv {

namespace {

using namespace snmpread;
using switchread::Identity;

constexpr const char* sysDescr = "1.3.6.1.2.1.1.1.0";
constexpr const char* sysObjectID = "1.3.6.1.2.1.1.2.0";
constexpr const char* sysUpTime = "1.3.6.1.2.1.1.3.0";
constexpr const char* sysName = "1.3.6.1.2.1.1.5.0";
constexpr const char* maWingTemperature = "1.3.6.1.4.1.53768.3.0.7";
constexpr std::uint32_t maEnterprise = 53768;

constexpr const char* ifAlias = "1.3.6.1.2.1.31.1.1.1.18";
constexpr const char* ifOperStatus = "1.3.6.1.2.1.2.2.1.8";
constexpr const char* ifSpeed = "1.3.6.1.2.1.2.2.1.5";
constexpr const char* ifHighSpeed = "1.3.6.1.2.1.31.1.1.1.15";
constexpr const char* ifInOctets = "1.3.6.1.2.1.2.2.1.10";
constexpr const char* ifOutOctets = "1.3.6.1.2.1.2.2.1.16";
constexpr const char* ifInErrors = "1.3.6.1.2.1.2.2.1.14";
constexpr const char* ifHCInOctets = "1.3.6.1.2.1.31.1.1.1.6";
constexpr const char* ifHCOutOctets = "1.3.6.1.2.1.31.1.1.1.10";
constexpr const char* ifInMulticast = "1.3.6.1.2.1.31.1.1.1.2";
constexpr const char* ifOutMulticast = "1.3.6.1.2.1.31.1.1.1.4";
constexpr const char* ifHCInMulticast = "1.3.6.1.2.1.31.1.1.1.8";
constexpr const char* ifHCOutMulticast = "1.3.6.1.2.1.31.1.1.1.12";

constexpr std::size_t kPerRequest = 35;
constexpr const char* discardTable = "ifDiscards";

std::string column(const char* base, std::int64_t index) { return std::string(base) + "." + std::to_string(index); }

double uptimeOf(const std::map<std::string, SNMPValue>& values) {
    const auto it = values.find(sysUpTime);
    if (it == values.end()) return 0;
    const auto n = numberOf(it->second);
    return n && *n > 0 ? *n / 100.0 : 0.0;
}

// Vendors by the words of a system description, checked in this order.
std::string vendorFromDescription(const std::string& description) {
    static const std::pair<const char*, const char*> words[] = {
        {"luminex", "Luminex"},   {"gigacore", "Luminex"},    {"cisco", "Cisco"},
        {"unifi", "Ubiquiti"},    {"ubiquiti", "Ubiquiti"},   {"edgeswitch", "Ubiquiti"},
        {"netgear", "NETGEAR"},   {"mikrotik", "MikroTik"},   {"routeros", "MikroTik"},
        {"procurve", "HPE"},      {"aruba", "HPE Aruba"},     {"juniper", "Juniper"},
        {"allied telesis", "Allied Telesis"}, {"d-link", "D-Link"}, {"tp-link", "TP-Link"},
        {"windows", "Microsoft"}, {"pathport", "Pathway"},    {"apc ", "APC"},
    };
    const std::string lower = lowered(description);
    for (const auto& [word, vendor] : words)
        if (lower.find(word) != std::string::npos) return vendor;
    return {};
}

// Vendors by the private enterprise number of the object id.
std::string vendorFromEnterprise(std::uint32_t enterprise) {
    static const std::map<std::uint32_t, const char*> vendors = {
        {9, "Cisco"},         {11, "HP"},          {43, "3Com"},        {171, "D-Link"},
        {207, "Allied Telesis"}, {311, "Microsoft"}, {318, "APC"},      {674, "Dell"},
        {890, "Zyxel"},       {1916, "Extreme Networks"}, {2011, "Huawei"}, {2636, "Juniper"},
        {4413, "Broadcom"},   {4526, "NETGEAR"},   {6027, "Dell"},      {11863, "TP-Link"},
        {12356, "Fortinet"},  {14988, "MikroTik"}, {25506, "H3C"},      {30065, "Arista"},
        {41112, "Ubiquiti"},  {maEnterprise, "MA Lighting"},
    };
    const auto it = vendors.find(enterprise);
    return it == vendors.end() ? std::string() : it->second;
}

// The model an MA device names in its description: "MA Lighting grandMA2 full-size (Simulator)"
// gives "grandMA2 full-size".
std::string maModelOf(const std::string& description) {
    std::string text = trimmed(description);
    if (lowered(text.substr(0, 11)) == "ma lighting") text = trimmed(text.substr(11));
    for (const char* end : {" (", ",", ";"}) {
        const auto at = text.find(end);
        if (at != std::string::npos) text = text.substr(0, at);
    }
    return trimmed(text);
}

std::string maClassOf(const std::string& model) {
    const std::string lower = lowered(model);
    if (lower.find("node") != std::string::npos) return "networknode";
    if (lower.find("onpc") != std::string::npos) return "onpc";
    if (lower.find("npu") != std::string::npos || lower.find("processing unit") != std::string::npos) return "processingunit";
    if (lower.find("wing") != std::string::npos) return "wing";
    return "console";
}

// "1234.5" -> "1234,5"; whole numbers without fraction.
std::string customNumber(double value) {
    if (!std::isfinite(value)) return "–";
    char text[64];
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

void readExtra(ReadSession& session, SwitchStatus& status, const std::vector<SwitchReader::ExtraOID>& extra) {
    if (extra.empty()) return;
    // Only OIDs that parse are asked: one typing error must not cost the other values.
    std::vector<std::string> oids;
    for (const auto& e : extra)
        if (const auto arcs = SNMPOID::parse(e.oid)) oids.push_back(SNMPOID::format(*arcs));
    const auto values = session.get(oids, kPerRequest);
    for (const auto& e : extra) {
        std::string text = "–";
        const auto arcs = SNMPOID::parse(e.oid);
        const auto it = arcs ? values.find(SNMPOID::format(*arcs)) : values.end();
        if (it != values.end()) {
            if (const auto n = numberOf(it->second)) text = customNumber(*n * e.factor);
            else if (!it->second.isNoSuch()) text = textOf(it->second);
        }
        status.custom.push_back({e.name, text});
    }
}

}  // namespace

namespace switchread {

bool Identity::under(std::initializer_list<std::uint32_t> prefix) const {
    return objectID.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), objectID.begin());
}

Identity readSystem(const SNMPSource& source, SwitchStatus& status) {
    const auto values = source.get({sysDescr, sysObjectID, sysUpTime, sysName});  // its failure is the reading's
    Identity identity;
    status.description = textOf(values, sysDescr);
    status.name = textOf(values, sysName);
    status.uptime = uptimeOf(values);
    if (const auto it = values.find(sysObjectID); it != values.end() && it->second.kind() == SNMPValue::Kind::oid)
        identity.objectID = SNMPOID::parse(it->second.raw()).value_or(SNMPOIDArcs{});
    if (identity.under({1, 3, 6, 1, 4, 1}) && identity.objectID.size() > 6) identity.enterprise = identity.objectID[6];
    status.isCiscoSB = identity.under({1, 3, 6, 1, 4, 1, 9, 6, 1});

    const std::string lower = lowered(status.description);
    identity.ma = identity.enterprise == maEnterprise || lower.find("grandma") != std::string::npos ||
                  lower.starts_with("ma lighting");
    if (identity.ma) {
        status.maModel = maModelOf(status.description);
        status.maProduct = status.maModel.empty() ? std::string("MA Lighting") : status.maModel;
        status.maClass = maClassOf(status.maModel);
    }
    identity.computer = lower.starts_with("hardware:") || lower.find("windows") != std::string::npos ||
                        (!status.maProduct.empty() && status.maClass != "networknode");
    return identity;
}

}  // namespace switchread

SwitchReader::EmptyTables SwitchReader::emptyTables;

void SwitchReader::EmptyTables::note(const std::string& host, const std::string& table) {
    std::lock_guard guard(lock_);
    seen_[host + "|" + table] = clock().now();
}

bool SwitchReader::EmptyTables::isEmpty(const std::string& host, const std::string& table) {
    std::lock_guard guard(lock_);
    const auto it = seen_.find(host + "|" + table);
    if (it == seen_.end()) return false;
    if (toSeconds(clock().now() - it->second) <= expirySeconds) return true;
    seen_.erase(it);  // asked again from now on
    return false;
}

bool SwitchReader::discardsSkipped(const std::string& host) {
    if (emptyTables.isEmpty(host, discardTable)) return true;
    return std::all_of(discardColumns.begin(), discardColumns.end(), [&](std::string_view c) {
        return emptyTables.isEmpty(host, std::string(discardTable) + "|" + std::string(c));
    });
}

SwitchStatus SwitchReader::read(const SNMPClient& client, const std::vector<ExtraOID>& extra) {
    return read(SNMPClientSource(client), extra);
}

SwitchStatus SwitchReader::read(const SNMPSource& source, const std::vector<ExtraOID>& extra) {
    SwitchStatus status;
    status.time = clock().now();
    const Identity identity = switchread::readSystem(source, status);

    ReadSession session(source);
    switchread::readInterfaces(session, status, identity);
    if (!identity.computer) {
        switchread::readBridge(session, status);
        switchread::readPoE(session, status, identity);
    }
    switchread::readNeighbors(session, status);
    switchread::readEnvironment(session, status, identity);
    switchread::readLoad(session, status, identity);
    switchread::readWireless(session, status, identity);
    if (identity.ma) {
        const auto wing = session.get({maWingTemperature});
        if (const auto celsius = numberOf(wing, maWingTemperature)) status.temperatures.push_back({"Wing", *celsius});
    }
    if (identity.computer) switchread::readHost(session, status);

    if (status.vendor.empty() && identity.ma) status.vendor = "MA Lighting";
    if (status.vendor.empty()) status.vendor = vendorFromDescription(status.description);
    if (status.vendor.empty() && identity.enterprise) status.vendor = vendorFromEnterprise(*identity.enterprise);
    readExtra(session, status, extra);
    return status;
}

SwitchStatus SwitchReader::refresh(const SNMPClient& client, const SwitchStatus& previous, bool multicast) {
    return refresh(SNMPClientSource(client), previous, multicast);
}

SwitchStatus SwitchReader::refresh(const SNMPSource& source, const SwitchStatus& previous, bool multicast) {
    SwitchStatus status = previous;
    status.time = clock().now();
    status.uptime = uptimeOf(source.get({sysUpTime}));  // its failure is the reading's

    struct Asked {
        SwitchStatus::Port* port;
        bool counters;
    };
    std::vector<Asked> asked;
    std::vector<std::string> oids;
    for (auto* list : {&status.ports, &status.aggregates}) {
        for (auto& port : *list) {
            const bool counters = port.up;  // link in the previous reading
            asked.push_back({&port, counters});
            oids.push_back(column(ifOperStatus, port.index));
            oids.push_back(column(ifAlias, port.index));
            if (!counters) continue;
            oids.push_back(column(status.usesHighSpeed ? ifHighSpeed : ifSpeed, port.index));
            oids.push_back(column(status.usesHC ? ifHCInOctets : ifInOctets, port.index));
            oids.push_back(column(status.usesHC ? ifHCOutOctets : ifOutOctets, port.index));
            oids.push_back(column(ifInErrors, port.index));
            if (multicast) {
                oids.push_back(column(status.usesHC ? ifHCInMulticast : ifInMulticast, port.index));
                oids.push_back(column(status.usesHC ? ifHCOutMulticast : ifOutMulticast, port.index));
            }
        }
    }
    ReadSession session(source);
    const auto values = session.get(oids, kPerRequest);
    const auto unsignedAt = [&](const char* base, std::int64_t index) -> std::optional<std::uint64_t> {
        const auto it = values.find(column(base, index));
        if (it == values.end()) return std::nullopt;
        if (const auto u = it->second.unsignedValue()) return *u;
        if (const auto i = it->second.intValue(); i && *i >= 0) return static_cast<std::uint64_t>(*i);
        return std::nullopt;
    };

    for (const auto& [port, counters] : asked) {
        const std::int64_t i = port->index;
        if (const auto oper = integerOf(values, column(ifOperStatus, i))) port->up = *oper == 1;
        if (const auto it = values.find(column(ifAlias, i)); it != values.end() && !it->second.isNoSuch())
            port->alias = textOf(it->second);
        if (!counters) continue;
        if (status.usesHighSpeed) {
            if (const auto speed = unsignedAt(ifHighSpeed, i)) port->speedMbit = static_cast<int>(std::min<std::uint64_t>(*speed, 1u << 30));
        } else if (const auto speed = unsignedAt(ifSpeed, i)) {
            port->speedMbit = static_cast<int>(*speed / 1'000'000);
        }
        if (const auto in = unsignedAt(status.usesHC ? ifHCInOctets : ifInOctets, i)) {
            port->inOctets = *in;
            port->countersTime = status.time;
        }
        if (const auto out = unsignedAt(status.usesHC ? ifHCOutOctets : ifOutOctets, i)) port->outOctets = *out;
        if (const auto errors = unsignedAt(ifInErrors, i)) port->errors = *errors;
        if (!multicast) continue;
        if (const auto in = unsignedAt(status.usesHC ? ifHCInMulticast : ifInMulticast, i)) {
            port->inMulticast = *in;
            port->multicastTime = status.time;
        }
        if (const auto out = unsignedAt(status.usesHC ? ifHCOutMulticast : ifOutMulticast, i)) port->outMulticast = *out;
    }
    if (multicast) readDiscards(source, status);
    return status;
}

void SwitchReader::readDiscards(const SNMPClient& client, SwitchStatus& status) {
    readDiscards(SNMPClientSource(client), status);
}

void SwitchReader::readDiscards(const SNMPSource& source, SwitchStatus& status) {
    const std::string host = source.host();
    if (emptyTables.isEmpty(host, discardTable)) return;
    const auto tableName = [](std::string_view c) { return std::string(discardTable) + "|" + std::string(c); };
    std::vector<std::string_view> columns;
    for (const auto c : discardColumns)
        if (!emptyTables.isEmpty(host, tableName(c))) columns.push_back(c);

    std::vector<std::string> oids;
    for (const auto& port : status.ports) {
        if (!port.up) continue;
        for (const auto c : columns) oids.push_back(std::string(c) + "." + std::to_string(port.index));
    }
    if (oids.empty()) return;

    std::map<std::string, SNMPValue> values;
    for (std::size_t at = 0; at < oids.size(); at += kPerRequest) {
        const std::vector<std::string> part(oids.begin() + static_cast<std::ptrdiff_t>(at),
                                            oids.begin() + static_cast<std::ptrdiff_t>(std::min(oids.size(), at + kPerRequest)));
        try {
            for (auto& [oid, value] : source.getOnce(part)) values[oid] = std::move(value);
        } catch (const std::exception&) {
            emptyTables.note(host, discardTable);  // the whole query ends without writing anything
            return;
        }
    }

    for (const auto c : columns) {
        const std::string prefix = std::string(c) + ".";
        const bool answered = std::any_of(values.begin(), values.end(), [&](const auto& entry) {
            return entry.first.starts_with(prefix) && entry.second.isNumeric();
        });
        if (!answered) emptyTables.note(host, tableName(c));
    }

    const auto count = [&](std::string_view c, std::int64_t index) -> std::optional<std::uint64_t> {
        const auto it = values.find(std::string(c) + "." + std::to_string(index));
        if (it == values.end()) return std::nullopt;
        const auto n = it->second.number();
        // A negative answer is no count.
        if (!n || !std::isfinite(*n) || *n < 0 || *n >= 18446744073709551616.0) return std::nullopt;
        return static_cast<std::uint64_t>(*n);
    };
    for (auto& port : status.ports) {
        if (!port.up) continue;
        const auto in = count(discardColumns[0], port.index);
        const auto out = count(discardColumns[1], port.index);
        const auto errors = count(discardColumns[2], port.index);
        if (!in && !out && !errors) continue;
        port.inDiscards = in;
        port.outDiscards = out;
        port.outErrors = errors;
        port.discardsTime = status.time;
    }
}

}  // namespace qv
