#pragma once
// Energy series: the minute rows of one or more keys over a range, grouped into buckets of a fixed
// step, joined from the archive (older minutes) and the minute log's memory without counting a
// minute twice. build() works only on a snapshot and the archive files, so it runs on a worker.
//
//   qv::EnergySeriesRequest request{std::nullopt, from, to, 900, std::nullopt};
//   qv::EnergySeries::compute(request, [](qv::EnergySeries::Result result) { ... });  // through EnergyWork
//
// Far-out dates from outside (a request from the network) are refused as "Zeitraum ungültig"
// before any minute index is formed.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quorvantis/energy/MinuteRow.h"
#include "platform/Clock.h"

namespace qv {

struct EnergySnapshot;

class EnergySeriesError : public std::runtime_error {
public:
    enum class Kind { tooLarge, badRange, serverUpdate, busy };
    explicit EnergySeriesError(Kind kind) : std::runtime_error(text(kind)), kind_(kind) {}
    Kind kind() const { return kind_; }
    static const char* text(Kind kind);
    // The error as a server's action answers it: a range the request asks for that cannot be
    // answered is the client's to change (RemoteDecodingError, same words); anything else unchanged.
    static std::exception_ptr asActionError(std::exception_ptr error);

private:
    Kind kind_;
};

struct EnergySeriesRequest {
    std::optional<std::vector<std::string>> keys;
    Clock::WallTime from;
    Clock::WallTime to;
    std::int64_t step = 900;
    std::optional<std::vector<std::int64_t>> channels;

    nlohmann::json toJSON() const;
    // Requires "from", "to" (seconds since 1970) and "step". Throws RemoteDecodingError when the
    // record does not read, EnergySeriesError(badRange) for dates outside any real clock.
    static EnergySeriesRequest fromJSON(const nlohmann::json& json);
    // The optional "keys" of a request object: none when missing or null; throws
    // RemoteDecodingError when it is no list of texts.
    static std::optional<std::vector<std::string>> keysFrom(const nlohmann::json& json);
};

struct EnergyBucket {
    std::int64_t t = 0;  // start in seconds since 1970 (a multiple of the step)
    std::int64_t minutes = 0;
    std::map<std::int64_t, double> v;
    std::optional<double> e;

    bool operator==(const EnergyBucket&) const = default;

    // Rows with minute(from) <= t < ceil(to / 60 s) into buckets of `step` seconds (positive).
    static std::vector<EnergyBucket> make(const std::vector<MinuteRow>& rows, std::int64_t step,
                                          Clock::WallTime from, Clock::WallTime to);
    nlohmann::json toJSON() const;
    static std::optional<EnergyBucket> fromJSON(const nlohmann::json& json);
};

struct EnergySeriesReply {
    std::map<std::string, std::string> names;
    std::map<std::string, std::vector<EnergyBucket>> buckets;
    std::map<std::string, std::string> discovered;  // not transmitted

    nlohmann::json toJSON() const;  // "names" and "buckets"
    static EnergySeriesReply fromJSON(const nlohmann::json& json);  // throws RemoteDecodingError
};

class EnergySeries {
public:
    EnergySeries() = delete;

    static constexpr double estimateLimit = 600'000;
    static constexpr std::size_t producedLimit = 400'000;
    static constexpr double longestRange = 69'120'000;  // 800 days in seconds

    struct Keys {
        std::vector<std::string> keys;
        std::map<std::string, std::string> discovered;
    };
    static Keys keys(const EnergySnapshot& snapshot, Clock::WallTime from, Clock::WallTime to);
    static std::vector<MinuteRow> rows(const EnergySnapshot& snapshot, const std::string& key, Clock::WallTime from,
                                       Clock::WallTime to);
    // Throws EnergySeriesError(tooLarge).
    static EnergySeriesReply build(const EnergySnapshot& snapshot, const EnergySeriesRequest& request);

    // Throws EnergySeriesError(badRange) unless to > from, step >= 60, step % 60 == 0 and the range
    // is at most 800 days.
    static void check(const EnergySeriesRequest& request);

    // The value or the error, handed to the main queue.
    struct Result {
        std::optional<EnergySeriesReply> reply;
        std::exception_ptr error;
    };
    // Check, snapshot now, build behind EnergyWork, remember discovered names. Main queue.
    static void compute(const EnergySeriesRequest& request, std::function<void(Result)> done);
    // The entry for views and reports: compute() here, in client mode the server's "energie.reihen".
    static void load(const EnergySeriesRequest& request, std::function<void(Result)> done);
    // Key -> display name of every key with data in the range (unchecked range), behind EnergyWork.
    using NamesDone = std::function<void(std::optional<std::map<std::string, std::string>>, std::exception_ptr)>;
    static void names(Clock::WallTime from, Clock::WallTime to, NamesDone done);
    // The same computation at once on the calling (main) queue, without the gate. Throws.
    static EnergySeriesReply local(const EnergySeriesRequest& request);
    // Installs "energie.reihen" and "energie.archiv" (not on a `client`, which asks its server).
    static void registerRemote(bool client);
};

}  // namespace qv
