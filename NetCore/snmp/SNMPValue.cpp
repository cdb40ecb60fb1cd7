#include "NetCore/snmp/SNMPValue.h"

namespace qv {

namespace {

// UTF-8 text of arbitrary bytes: valid sequences are kept, every maximal invalid run becomes
// U+FFFD.
std::string lossyUTF8(std::string_view bytes) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out.push_back(static_cast<char>(b0));
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            if (b0 == 0xE0) low = 0xA0;
            if (b0 == 0xED) high = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            if (b0 == 0xF0) low = 0x90;
            if (b0 == 0xF4) high = 0x8F;
        }
        if (length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        std::size_t taken = 1;
        bool valid = true;
        for (; taken < length; ++taken) {
            if (i + taken >= n) {
                valid = false;
                break;
            }
            const auto b = static_cast<unsigned char>(bytes[i + taken]);
            const unsigned char lo = taken == 1 ? low : 0x80;
            const unsigned char hi = taken == 1 ? high : 0xBF;
            if (b < lo || b > hi) {
                valid = false;
                break;
            }
        }
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += replacement;
            i += taken;  // the lead byte and the continuation bytes that fitted
        }
    }
    return out;
}

}  // namespace

SNMPValue SNMPValue::integer(std::int64_t value) {
    return SNMPValue(Kind::integer, static_cast<std::uint64_t>(value), {});
}
SNMPValue SNMPValue::string(std::string_view bytes) { return SNMPValue(Kind::string, 0, std::string(bytes)); }
SNMPValue SNMPValue::string(std::span<const std::uint8_t> bytes) {
    return SNMPValue(Kind::string, 0, std::string(bytes.begin(), bytes.end()));
}
SNMPValue SNMPValue::oid(std::string dotted) { return SNMPValue(Kind::oid, 0, std::move(dotted)); }
SNMPValue SNMPValue::ip(std::string dotted) { return SNMPValue(Kind::ip, 0, std::move(dotted)); }
SNMPValue SNMPValue::counter(std::uint64_t value) { return SNMPValue(Kind::counter, value, {}); }
SNMPValue SNMPValue::gauge(std::uint64_t value) { return SNMPValue(Kind::gauge, value, {}); }
SNMPValue SNMPValue::ticks(std::uint64_t value) { return SNMPValue(Kind::ticks, value, {}); }
SNMPValue SNMPValue::null() { return SNMPValue(); }
SNMPValue SNMPValue::noSuch() { return SNMPValue(Kind::noSuch, 0, {}); }

bool SNMPValue::isNumeric() const {
    return kind_ == Kind::integer || kind_ == Kind::counter || kind_ == Kind::gauge || kind_ == Kind::ticks;
}

std::optional<std::int64_t> SNMPValue::intValue() const {
    if (kind_ != Kind::integer) return std::nullopt;
    return static_cast<std::int64_t>(number_);
}

std::optional<std::uint64_t> SNMPValue::unsignedValue() const {
    if (kind_ != Kind::counter && kind_ != Kind::gauge && kind_ != Kind::ticks) return std::nullopt;
    return number_;
}

std::optional<double> SNMPValue::number() const {
    if (kind_ == Kind::integer) return static_cast<double>(static_cast<std::int64_t>(number_));
    if (auto value = unsignedValue()) return static_cast<double>(*value);
    return std::nullopt;
}

std::span<const std::uint8_t> SNMPValue::bytes() const {
    if (kind_ != Kind::string) return {};
    return {reinterpret_cast<const std::uint8_t*>(text_.data()), text_.size()};
}

std::string SNMPValue::text() const {
    switch (kind_) {
        case Kind::integer: return std::to_string(static_cast<std::int64_t>(number_));
        case Kind::string: return lossyUTF8(text_);
        case Kind::oid:
        case Kind::ip: return text_;
        case Kind::counter:
        case Kind::gauge:
        case Kind::ticks: return std::to_string(number_);
        case Kind::null: return "null";
        case Kind::noSuch: return "–";
    }
    return {};
}

bool SNMPValue::operator==(const SNMPValue& other) const {
    return kind_ == other.kind_ && number_ == other.number_ && text_ == other.text_;
}

}  // namespace qv
