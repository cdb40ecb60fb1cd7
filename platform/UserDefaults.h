#pragma once
// The settings store: typed values under text keys, one domain per program.
//
// Each domain is the JSON file "<domain>.json" in $XDG_CONFIG_HOME/quorvantis/ (~/.config/quorvantis/).
// The standard domain is named after the running executable, so a copy of the program under another
// name (a self-test copy) keeps its own settings.
//
//   auto& defaults = qv::UserDefaults::standard();
//   defaults.set("server.address", "10.0.0.5");
//   bool client = defaults.boolValue("client.active");
//   defaults.setData("limits.v1", bytes);           // raw bytes stay bytes
//
// Values keep their type: null, bool, integer, floating point, text, array and object (JSON), raw
// data (nlohmann::json binary values, also inside arrays and objects) and dates. In the file, data
// is written as {"$data": "<base64>"} and a date as {"$date": <seconds since 2001-01-01 UTC>};
// an object of exactly that shape is therefore read back as data or date.
//
// Changes are in memory at once and visible to every UserDefaults of the same domain. They reach the
// file 0.5 s after the last change (at most ten delays after the first unsaved one), on flush(),
// when a UserDefaults object is destroyed and when the process exits normally. The file is written
// atomically ("<file>.tmp", then rename). That write delay runs on real time, not on qv::clock():
// it only groups disk writes and must happen even while a test holds a fake clock.
//
// The settings hold secrets (SNMP communities, the PIN hash, token digests), so the file is written
// with mode 0600 (the ".tmp" file too, from its creation) in a folder of mode 0700, whatever the
// umask; a wider folder of ours is narrowed on each write, a damaged file set aside gets 0600.
//
// A damaged file is not fatal: every complete top-level value that can be read is kept, the file
// is moved aside to "<file>.defekt" (".defekt-2", ... when that exists) and not overwritten, and
// one line on stderr says so. Thread-safe.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv {

class UserDefaults {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The program's own domain (named after the executable).
    static UserDefaults& standard();
    // Another domain. Objects of the same domain share their values.
    explicit UserDefaults(const std::string& domain);
    ~UserDefaults();  // writes pending changes
    UserDefaults(const UserDefaults&) = default;
    UserDefaults& operator=(const UserDefaults&) = default;

    const std::string& domain() const;
    std::filesystem::path filePath() const;
    static std::filesystem::path folder();  // $XDG_CONFIG_HOME/quorvantis

    // Any value; no value when the key is not set.
    std::optional<nlohmann::json> get(const std::string& key) const;
    void set(const std::string& key, nlohmann::json value);
    void remove(const std::string& key);

    // Raw data: only a value stored as data counts (a text is no data).
    std::optional<Bytes> data(const std::string& key) const;
    void setData(const std::string& key, const Bytes& bytes);

    // Dates, stored as {"$date": seconds since 2001-01-01 UTC}.
    std::optional<Clock::WallTime> date(const std::string& key) const;
    void setDate(const std::string& key, Clock::WallTime time);
    static nlohmann::json dateValue(Clock::WallTime time);
    static std::optional<Clock::WallTime> asDate(const nlohmann::json& value);

    // Typed reads with a default for a missing key or a value that does not convert. Numbers and
    // booleans convert into each other (a floating-point number is cut towards zero for integer());
    // texts convert when they hold exactly such a value ("true"/"yes"/"1", "false"/"no"/"0", "42",
    // "2.5"); string() also gives numbers as text.
    bool boolValue(const std::string& key, bool fallback = false) const;
    std::int64_t integer(const std::string& key, std::int64_t fallback = 0) const;
    double doubleValue(const std::string& key, double fallback = 0.0) const;
    std::string string(const std::string& key, const std::string& fallback = {}) const;

    std::vector<std::string> keys() const;               // sorted
    nlohmann::json dictionaryRepresentation() const;     // the whole domain as one JSON object

    // The argument domain: values given on the command line ("-key value"), read before the stored
    // values of the standard domain, never stored and not part of any persistent domain.
    static void setArgumentDomain(const nlohmann::json& values);

    // Whole domains by name (this one or any other).
    std::optional<nlohmann::json> persistentDomain(const std::string& name) const;  // none when empty
    void setPersistentDomain(const nlohmann::json& values, const std::string& name);  // object only
    void removePersistentDomain(const std::string& name);  // forgets every value and deletes the file

    // Writes pending changes now. False when the file could not be written (reported on stderr;
    // the changes stay pending and are tried again).
    bool flush();

    // The delay between the last change and the write (0.5 s). For tests.
    static void setWriteDelay(Clock::Duration delay);

    struct Store;  // shared per file; defined in UserDefaults.cpp

private:
    std::shared_ptr<Store> store_;
};

}  // namespace qv
