#pragma once
// Read-only client of the HTTP JSON interface of Luminex lighting nodes (LumiNode family): every
// request is a GET of "http://" + address + "/api/" + path, and only the read-only paths of
// isReadOnlyPath() are ever sent, so the program can never restart or reset a node, load a
// profile on it or make it identify itself. The network operations block for at most about
// their time-out each: run them off the main queue. They share no mutable state but the one
// HTTP session (at most 2 connections per node), and may run concurrently.
//
//   if (qv::Luminex::probe("10.0.0.31")) status = qv::Luminex::read("10.0.0.31", full, status);
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class Luminex {
public:
    Luminex() = delete;

    struct Group {
        std::int64_t id = 0;
        std::string name;  // "Gruppe <id>" when the node gives none
        std::int64_t vlan = 0;
        std::vector<std::string> addresses;
        bool operator==(const Group&) const = default;
    };

    struct IOPoint {
        std::string protocolName;  // "dmx", "artnet", "sacn", "internal", ...
        std::optional<std::int64_t> universe;
        std::optional<std::int64_t> group;
        bool operator==(const IOPoint&) const = default;
        // "sACN 12", "Art-Net", "DMX 3", "rdm 3".
        std::string label() const;
    };

    struct Source {
        std::int64_t slot = 0;
        bool active = false;
        std::string protocolName;
        std::optional<std::int64_t> universe;
        std::string ip;
        std::string name;
        std::optional<std::int64_t> priority;
        std::int64_t missedPackets = 0;
        std::int64_t timeouts = 0;
        bool operator==(const Source&) const = default;
    };

    struct Engine {
        std::int64_t id = 0;
        std::string name;  // "Engine <id + 1>" when the node gives none
        std::string mode;
        std::vector<IOPoint> inputs;
        std::vector<IOPoint> outputs;
        std::vector<Source> sources;
        bool operator==(const Engine&) const = default;
        bool isUsed() const { return !inputs.empty() || !outputs.empty(); }
        bool hasActiveSource() const;
    };

    struct Status {
        std::string model;
        std::string serial;
        std::string mac;
        std::string name;
        std::string firmware;
        std::string alternateFirmware;
        std::string activeProfile;
        bool profileModified = false;
        std::vector<std::string> profiles;
        bool webAuth = false;
        std::int64_t dmxPorts = 0;
        std::vector<Group> groups;  // ascending by id
        std::vector<Engine> engines;
        std::chrono::system_clock::time_point time;  // when the reading started

        Status();  // empty, `time` now
        std::vector<Engine> usedEngines() const;
    };

    // The reader's own failures; what() is the German description.
    class ReadError : public std::runtime_error {
    public:
        enum class Kind { http, unreachable, notLuminex };
        static ReadError http(long status);                   // "HTTP 404"
        static ReadError unreachable(const std::string& text);  // the HTTP client's text
        static ReadError notLuminex();  // "kein Luminex-Gerät (keine LumiNode-Schnittstelle)"
        Kind kind() const { return kind_; }
        long status() const { return status_; }  // for `http`, else 0

    private:
        ReadError(Kind kind, long status, const std::string& description);
        Kind kind_;
        long status_;
    };

    // An answer that is not JSON, or whose top level is neither an object nor an array; what()
    // is the JSON parser's text.
    class ParseError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Largest answer body taken, and deepest nesting of arrays and objects accepted in it.
    static constexpr std::size_t maxBody = 4u << 20;
    static constexpr int maxNesting = 64;

    // One of "deviceinfo", "sw_version", "active_profile_name", "profile", "IO", "processblock",
    // "network_config", or "pipeline/processblock/<signed integer>/sources" or ".../output/buffer"
    // (empty pieces between slashes do not count).
    static bool isReadOnlyPath(std::string_view path);
    // An address that may stand in the URL: a dotted IPv4 address, an IPv6 address or a host name
    // (letters, digits and hyphens in dot-separated labels). Nothing else gets near a URL, so no
    // path, query, fragment, port or user part can be smuggled in through it.
    static bool isDeviceAddress(std::string_view address);

    // GET of one read-only path. Redirects are not followed (an answer 3xx is HTTP 3xx). Throws
    // ReadError (unreachable on time-out or any transport failure, http for a status other than
    // 200, notLuminex for an address that cannot stand in a URL) or ParseError; std::logic_error
    // for a path that is not read-only, which is then never sent.
    static nlohmann::json get(std::string_view address, std::string_view path, double timeout);

    // Whether the address answers "deviceinfo" (2 s) like a Luminex node. Never throws.
    static bool probe(std::string_view address);

    // A full read (seven requests plus one per engine with inputs) when `full` or without
    // `previous`, else a short read that carries identity, firmware, profiles, web
    // authentication, port count and groups over from `previous`. 3 s per request. Throws like
    // get(); then nothing of the reading is returned.
    static Status read(std::string_view address, bool full, const std::optional<Status>& previous);
    // The same reading from the answers of `fetch` (the parsed answer of one read-only path; throws
    // like get()): read() passes get() with its time-out, tests and fuzzing pass answers of their own.
    using Fetch = std::function<nlohmann::json(std::string_view path)>;
    static Status readAnswers(const Fetch& fetch, bool full, const std::optional<Status>& previous);

    // The DMX output buffer of one engine, values clamped to 0-255; empty for an answer that is no
    // array of integers. Throws like get().
    static std::vector<std::uint8_t> outputBuffer(std::string_view address, std::int64_t engine);
    // The same from the node's answer.
    static std::vector<std::uint8_t> outputBuffer(const nlohmann::json& answer);

    // Stored and mirrored form: keys as the field names; an absent optional is left out. Reading is
    // tolerant: a missing or unusable member takes its default, a bad list element is dropped.
    enum class DateForm { referenceSeconds, unixSeconds };
    static nlohmann::json toJSON(const Status& status, DateForm dates = DateForm::unixSeconds);
    // Nothing only when `json` is not an object.
    static std::optional<Status> statusFromJSON(const nlohmann::json& json, DateForm dates = DateForm::unixSeconds);
    static nlohmann::json toJSON(const Group& group);
    static nlohmann::json toJSON(const IOPoint& point);
    static nlohmann::json toJSON(const Source& source);
    static nlohmann::json toJSON(const Engine& engine);
    static std::optional<Group> groupFromJSON(const nlohmann::json& json);
    static std::optional<IOPoint> pointFromJSON(const nlohmann::json& json);
    static std::optional<Source> sourceFromJSON(const nlohmann::json& json);
    static std::optional<Engine> engineFromJSON(const nlohmann::json& json);

    // Reads an answer body: JSON whose top level is an object or an array, nested at most
    // maxNesting deep. Throws ParseError.
    static nlohmann::json parseBody(std::string_view body);
};

}  // namespace qv
