#pragma once
// One decoded SNMP value, as the client hands it out (also known as SNMPClient::Value).
//
//   kind      wire types                                  payload
//   integer   INTEGER                                     signed 64-bit
//   string    OCTET STRING, and the raw content of every  bytes
//             type the client does not decode (Opaque, …)
//   oid       OBJECT IDENTIFIER                           dotted text, no leading dot
//   ip        IpAddress                                   dotted text
//   counter   Counter32, Counter64                        unsigned 64-bit
//   gauge     Gauge32 (Unsigned32)                        unsigned 64-bit
//   ticks     TimeTicks (hundredths of a second)          unsigned 64-bit
//   null      NULL                                        —
//   noSuch    noSuchObject, noSuchInstance, endOfMibView  —
//
// "Numeric" values are integer, counter, gauge and ticks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv {

class SNMPValue {
public:
    enum class Kind : std::uint8_t { integer, string, oid, ip, counter, gauge, ticks, null, noSuch };

    SNMPValue() = default;  // null

    static SNMPValue integer(std::int64_t value);
    static SNMPValue string(std::string_view bytes);
    static SNMPValue string(std::span<const std::uint8_t> bytes);
    static SNMPValue oid(std::string dotted);
    static SNMPValue ip(std::string dotted);
    static SNMPValue counter(std::uint64_t value);
    static SNMPValue gauge(std::uint64_t value);
    static SNMPValue ticks(std::uint64_t value);
    static SNMPValue null();
    static SNMPValue noSuch();

    Kind kind() const { return kind_; }
    bool isNumeric() const;
    bool isNoSuch() const { return kind_ == Kind::noSuch; }

    // The payload of `integer`; nothing for every other kind.
    std::optional<std::int64_t> intValue() const;
    // The payload of `counter`, `gauge` and `ticks`; nothing for every other kind.
    std::optional<std::uint64_t> unsignedValue() const;
    // Any numeric value as a double; nothing for the other kinds.
    std::optional<double> number() const;
    // The bytes of `string` (empty for every other kind).
    std::span<const std::uint8_t> bytes() const;
    // The bytes of `string`, or the dotted text of `oid` and `ip`, as they are stored (empty for
    // the other kinds).
    const std::string& raw() const { return text_; }

    // Display text: numbers in decimal, octet strings as UTF-8 text (invalid sequences become
    // U+FFFD), OIDs and addresses dotted, "null" for null and "–" for noSuch.
    std::string text() const;

    bool operator==(const SNMPValue& other) const;

private:
    SNMPValue(Kind kind, std::uint64_t number, std::string text)
        : kind_(kind), number_(number), text_(std::move(text)) {}

    Kind kind_ = Kind::null;
    std::uint64_t number_ = 0;  // integer: the two's complement bits of the signed value
    std::string text_;          // string: the bytes; oid and ip: the dotted text
};

}  // namespace qv
