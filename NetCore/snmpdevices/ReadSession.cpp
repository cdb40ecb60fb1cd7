#include "NetCore/snmpdevices/ReadSession.h"

#include "NetCore/net/NetError.h"
#include "NetCore/snmp/SNMPClient.h"
#include "NetCore/snmpdevices/SNMPSource.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::snmpread {

void ReadSession::failed(const std::exception& error) {
    if (const auto* net = dynamic_cast<const NetError*>(&error)) {
        if (net->kind() == NetError::Kind::timeout || net->kind() == NetError::Kind::socket) gone_ = true;
    }
}

const Table& ReadSession::walk(std::string_view root, int maxRows) {
    if (const auto known = walked_.find(root); known != walked_.end()) return known->second;
    Table& table = walked_[std::string(root)];
    if (gone_) return table;
    const auto rootArcs = SNMPOID::parse(root);
    if (!rootArcs) return table;
    try {
        for (auto& [oid, value] : source_.walk(std::string(root), maxRows)) {
            const auto arcs = SNMPOID::parse(oid);
            if (!arcs || !SNMPOID::isBelow(*arcs, *rootArcs)) continue;
            table.emplace(SNMPOIDArcs(arcs->begin() + static_cast<std::ptrdiff_t>(rootArcs->size()), arcs->end()),
                          std::move(value));
        }
    } catch (const std::exception& error) {
        failed(error);
        table.clear();
    }
    return table;
}

std::map<std::string, SNMPValue> ReadSession::get(const std::vector<std::string>& oids, std::size_t chunk) {
    std::map<std::string, SNMPValue> values;
    chunk = std::max<std::size_t>(chunk, 1);
    for (std::size_t at = 0; at < oids.size() && !gone_; at += chunk) {
        const std::vector<std::string> part(oids.begin() + static_cast<std::ptrdiff_t>(at),
                                            oids.begin() + static_cast<std::ptrdiff_t>(std::min(oids.size(), at + chunk)));
        try {
            for (auto& [oid, value] : source_.get(part)) values[oid] = std::move(value);
        } catch (const std::exception& error) {
            failed(error);
        }
    }
    return values;
}

std::map<std::int64_t, SNMPValue> byIndex(const Table& table) {
    std::map<std::int64_t, SNMPValue> out;
    for (const auto& [index, value] : table)
        if (index.size() == 1) out.emplace(index[0], value);
    return out;
}

std::optional<std::int64_t> integerOf(const SNMPValue& value) {
    if (const auto i = value.intValue()) return *i;
    if (const auto u = value.unsignedValue()) {
        if (*u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(*u);
    }
    return std::nullopt;
}

std::optional<std::int64_t> integerOf(const std::map<std::string, SNMPValue>& values, const std::string& oid) {
    const auto it = values.find(oid);
    return it == values.end() ? std::nullopt : integerOf(it->second);
}

std::optional<double> numberOf(const SNMPValue& value) {
    const auto n = value.number();
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return n;
}

std::optional<double> numberOf(const std::map<std::string, SNMPValue>& values, const std::string& oid) {
    const auto it = values.find(oid);
    return it == values.end() ? std::nullopt : numberOf(it->second);
}

std::string trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string textOf(const SNMPValue& value) {
    if (value.kind() == SNMPValue::Kind::null || value.isNoSuch()) return {};
    return trimmed(value.text());
}

std::string textOf(const std::map<std::string, SNMPValue>& values, const std::string& oid) {
    const auto it = values.find(oid);
    return it == values.end() ? std::string() : textOf(it->second);
}

std::string macText(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 6) return {};
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < 6; ++i) {
        if (i) text.push_back(':');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0xF]);
    }
    return text;
}

std::string lowered(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

std::string identifierText(const SNMPValue& value) {
    if (value.kind() != SNMPValue::Kind::string) return textOf(value);
    const auto bytes = value.bytes();
    const bool printable = !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) {
        return b >= 0x20 && b != 0x7F;
    });
    if (printable) return textOf(value);
    if (bytes.size() == 6) return macText(bytes);
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) text.push_back(':');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0xF]);
    }
    return text;
}

}  // namespace qv::snmpread
