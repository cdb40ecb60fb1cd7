#pragma once
// Reads the members of one mirrored record (a JSON object) strictly: a required member that is
// missing or of the wrong type throws RemoteDecodingError naming the record and the key, so that a
// part that does not fit is refused as a whole. Optional members may be missing or null.
//
//   RemoteRecordReader r(json, "Show-Modus");
//   state.held = r.array("held");                 // throws when "held" is missing
//   state.until = r.optionalDate("until");
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Quorvantis/base/RemoteStateJSON.h"
#include "platform/Clock.h"

namespace qv {

class RemoteRecordReader {
public:
    // Throws when the value is no JSON object.
    RemoteRecordReader(const nlohmann::json& json, std::string record);

    const nlohmann::json& required(const char* key) const;
    const nlohmann::json* optional(const char* key) const;  // nullptr when missing or null

    std::string text(const char* key) const;
    bool flag(const char* key) const;
    double number(const char* key) const;  // also "inf", "-inf", "nan"
    long long integer(const char* key) const;
    unsigned long long unsignedInteger(const char* key, unsigned long long max) const;  // 0 to max
    std::string uuid(const char* key) const;  // either case in, upper-case text out
    Clock::WallTime date(const char* key) const;  // seconds since 1970
    const nlohmann::json& array(const char* key) const;
    const nlohmann::json& object(const char* key) const;

    std::optional<std::string> optionalText(const char* key) const;
    std::optional<bool> optionalFlag(const char* key) const;
    std::optional<Clock::WallTime> optionalDate(const char* key) const;

    [[noreturn]] void fail(const std::string& key) const;

private:
    const nlohmann::json& json_;
    std::string record_;
};

// A strict read as an optional: none when `read` throws RemoteDecodingError.
template <typename Read>
auto readOrNone(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const RemoteDecodingError&) {
        return std::nullopt;
    }
}

}  // namespace qv
