#include "Quorvantis/energy/MinuteRow.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <cmath>
#include <nlohmann/json.hpp>

namespace qv {

ChannelValues::ChannelValues(std::initializer_list<value_type> items) {
    items_.reserve(items.size());
    for (const auto& [address, value] : items) (*this)[address] = value;
}

double& ChannelValues::operator[](std::int64_t address) {
    // Rows are filled in ascending address order: appending is the common case.
    if (items_.empty() || items_.back().first < address) return items_.emplace_back(address, 0.0).second;
    auto it = std::lower_bound(items_.begin(), items_.end(), address,
                               [](const value_type& item, std::int64_t a) { return item.first < a; });
    if (it == items_.end() || it->first != address) it = items_.emplace(it, address, 0.0);
    return it->second;
}

ChannelValues::const_iterator ChannelValues::find(std::int64_t address) const {
    const auto it = std::lower_bound(items_.begin(), items_.end(), address,
                                     [](const value_type& item, std::int64_t a) { return item.first < a; });
    return it != items_.end() && it->first == address ? it : items_.end();
}

const double& ChannelValues::at(std::int64_t address) const {
    const auto it = find(address);
    if (it == items_.end()) throw std::out_of_range("Kanal " + std::to_string(address) + " fehlt");
    return it->second;
}

bool MinuteChannels::contains(int address) {
    return std::find(all.begin(), all.end(), address) != all.end();
}

std::optional<std::int64_t> channelAddress(const std::string& name) {
    std::int64_t address = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), address);
    if (name.empty() || ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return address;
}

nlohmann::json toJSON(const MinuteRow& row) {
    nlohmann::json v = nlohmann::json::object();
    for (const auto& [address, value] : row.v) v[std::to_string(address)] = value;
    nlohmann::json json = {{"t", row.t}, {"n", row.n}, {"v", std::move(v)}};
    if (row.e) json["e"] = *row.e;
    return json;
}

std::optional<MinuteRow> minuteRowFromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto t = json.find("t");
    const auto n = json.find("n");
    const auto v = json.find("v");
    if (t == json.end() || n == json.end() || v == json.end()) return std::nullopt;
    if (!t->is_number_integer() || !n->is_number_integer() || !v->is_object()) return std::nullopt;
    MinuteRow row;
    row.t = t->get<std::int64_t>();
    row.n = n->get<std::int64_t>();
    for (const auto& [name, value] : v->items()) {
        const auto address = channelAddress(name);
        if (!value.is_number() || !address) return std::nullopt;
        row.v[*address] = value.get<double>();
    }
    if (const auto e = json.find("e"); e != json.end() && !e->is_null()) {
        if (!e->is_number()) return std::nullopt;
        row.e = e->get<double>();
    }
    return row;
}

namespace {
using Nanos = std::chrono::nanoseconds;
constexpr std::int64_t nanosPerMinute = 60'000'000'000LL;
// The minute indexes whose dates a time point can still hold.
constexpr std::int64_t smallestMinute = std::numeric_limits<std::int64_t>::min() / nanosPerMinute;
constexpr std::int64_t largestMinute = std::numeric_limits<std::int64_t>::max() / nanosPerMinute;
}  // namespace

std::int64_t minuteIndex(Clock::WallTime date) {
    const auto ns = std::chrono::duration_cast<Nanos>(date.time_since_epoch()).count();
    auto q = ns / nanosPerMinute;
    if (ns % nanosPerMinute < 0) --q;  // floor, not truncation, before 1970
    return q;
}

std::optional<std::int64_t> minuteIndexOfSeconds(double seconds) {
    if (!std::isfinite(seconds)) return std::nullopt;
    const double minute = std::floor(seconds / 60.0);
    if (minute < static_cast<double>(smallestMinute) || minute > static_cast<double>(largestMinute))
        return std::nullopt;
    return static_cast<std::int64_t>(minute);
}

Clock::WallTime dateOfMinute(std::int64_t minute) {
    minute = std::clamp(minute, smallestMinute, largestMinute);
    return Clock::WallTime(std::chrono::duration_cast<Clock::WallTime::duration>(Nanos(minute * nanosPerMinute)));
}

double unixSeconds(Clock::WallTime date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

Clock::WallTime dateOfUnixSeconds(double seconds) {
    if (!std::isfinite(seconds)) return Clock::WallTime{};
    const double limit = static_cast<double>(largestMinute) * 60.0;
    seconds = std::clamp(seconds, -limit, limit);
    return Clock::WallTime(std::chrono::duration_cast<Clock::WallTime::duration>(
        Nanos(static_cast<std::int64_t>(seconds * 1e9))));
}

}  // namespace qv
