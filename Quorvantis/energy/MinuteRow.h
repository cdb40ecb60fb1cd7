#pragma once
// One finished minute of one minute-log key ("meter:" and the meter id, "rack:" and the board's MAC
// text), the fixed channel lists that are averaged into it, and the minute index every range bound
// uses: whole minutes since 1970-01-01 00:00 UTC, the floor of seconds / 60, signed 64 bit.
//
//   qv::MinuteRow row{qv::minuteIndex(qv::clock().now()), 30, {{19026, 5400.0}}, 123456.0};
//   auto json = qv::toJSON(row);   // {"e":123456.0,"n":30,"t":...,"v":{"19026":5400.0}}
#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"

namespace qv {

namespace MinuteChannels {
inline constexpr std::array<int, 3> voltages{19000, 19002, 19004};
inline constexpr std::array<int, 3> currents{19012, 19014, 19016};
inline constexpr std::array<int, 3> powerPhases{19020, 19022, 19024};
inline constexpr std::array<int, 3> powerFactors{19044, 19046, 19048};
inline constexpr std::array<int, 3> thdU{19110, 19112, 19114};
inline constexpr std::array<int, 3> thdI{19116, 19118, 19120};
// The 22 averaged addresses, in the order of the archive's column line.
inline constexpr std::array<int, 22> all{19000, 19002, 19004, 19012, 19014, 19016, 19018, 19020,
                                         19022, 19024, 19026, 19044, 19046, 19048, 19050, 19110,
                                         19112, 19114, 19116, 19118, 19120, 90000};
// The energy counters in order of preference: imported, then net active energy (Wh).
inline constexpr std::array<int, 2> energy{19068, 19060};
bool contains(int address);
}  // namespace MinuteChannels

// The values of one row by channel address, ascending: a sorted vector, so a row costs one
// allocation instead of one per channel (a year of one meter is half a million rows).
class ChannelValues {
public:
    using value_type = std::pair<std::int64_t, double>;
    using const_iterator = std::vector<value_type>::const_iterator;

    ChannelValues() = default;
    ChannelValues(std::initializer_list<value_type> items);

    double& operator[](std::int64_t address);  // inserted as 0 when missing
    const double& at(std::int64_t address) const;  // throws std::out_of_range when missing
    std::size_t count(std::int64_t address) const { return find(address) != end() ? 1 : 0; }
    const_iterator find(std::int64_t address) const;
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void reserve(std::size_t n) { items_.reserve(n); }

    bool operator==(const ChannelValues&) const = default;

private:
    std::vector<value_type> items_;
};

struct MinuteRow {
    std::int64_t t = 0;      // minute index
    std::int64_t n = 0;      // samples in the minute
    ChannelValues v;         // mean per address with at least one finite sample
    std::optional<double> e;          // last finite energy counter reading

    bool operator==(const MinuteRow&) const = default;
};

// A channel address as a JSON member name ("19026"): decimal digits only, else none.
std::optional<std::int64_t> channelAddress(const std::string& name);

nlohmann::json toJSON(const MinuteRow& row);
// Requires "t", "n" and "v"; a missing "e" is fine. None when the object does not read.
std::optional<MinuteRow> minuteRowFromJSON(const nlohmann::json& json);

// The minute index of a date (floor, also before 1970). Always fits: a time point's own range is
// narrower than the index's.
std::int64_t minuteIndex(Clock::WallTime date);
// The minute index of seconds since 1970 from outside (a request): none when the number is not
// finite or lies so far out that the index or the date of the index would not fit.
std::optional<std::int64_t> minuteIndexOfSeconds(double seconds);
// The date of a minute index (index × 60 s after 1970), saturated at the ends of the time range.
Clock::WallTime dateOfMinute(std::int64_t minute);
// Seconds since 1970 of a date, as a double (the form of requests and answers).
double unixSeconds(Clock::WallTime date);
Clock::WallTime dateOfUnixSeconds(double seconds);  // saturated; non-finite gives the epoch

}  // namespace qv
