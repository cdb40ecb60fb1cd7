#pragma once
// Internal to the reading records: tolerant reading and plain writing of JSON members. A member
// that is missing, null, of the wrong kind or out of range leaves the field as it was (its
// default), so one bad value never makes a stored reading unreadable. Include only from sources.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "NetCore/snmpdevices/ReadingDates.h"
#include "platform/Clock.h"

namespace qv::jsonfields {

using Json = nlohmann::json;

inline const Json* member(const Json& json, const char* key) {
    if (!json.is_object()) return nullptr;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return nullptr;
    return &*it;
}

// One value of type T from a JSON value; nothing when it does not fit.
template <class T>
std::optional<T> as(const Json& j) {
    if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean()) return j.get<bool>();
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) return j.get<std::string>();
        return std::nullopt;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (j.is_number()) return static_cast<T>(j.get<double>());
        // The mirrored state writes non-finite numbers as texts.
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            if (s == "nan") return std::numeric_limits<T>::quiet_NaN();
            if (s == "inf") return std::numeric_limits<T>::infinity();
            if (s == "-inf") return -std::numeric_limits<T>::infinity();
        }
        return std::nullopt;
    } else {
        static_assert(std::is_integral_v<T>);
        using L = std::numeric_limits<T>;
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(L::max())) return static_cast<T>(v);
            return std::nullopt;
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(L::max())) return std::nullopt;
            } else {
                if (v < static_cast<std::int64_t>(L::min()) || v > static_cast<std::int64_t>(L::max())) return std::nullopt;
            }
            return static_cast<T>(v);
        }
        if (j.is_number_float()) {
            // A whole number written as 5.0 still counts.
            const double d = j.get<double>();
            if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(L::min()) &&
                d < static_cast<double>(L::max()))
                return static_cast<T>(d);
        }
        return std::nullopt;
    }
}

template <class T>
void read(const Json& json, const char* key, T& out) {
    if (const Json* j = member(json, key))
        if (auto v = as<T>(*j)) out = std::move(*v);
}

template <class T>
void read(const Json& json, const char* key, std::optional<T>& out) {
    if (const Json* j = member(json, key))
        if (auto v = as<T>(*j)) out = std::move(*v);
}

// A list of plain values: an item that does not fit is dropped.
template <class T>
void read(const Json& json, const char* key, std::vector<T>& out) {
    const Json* j = member(json, key);
    if (!j || !j->is_array()) return;
    out.clear();
    for (const auto& item : *j)
        if (auto v = as<T>(item)) out.push_back(std::move(*v));
}

template <class T>
void read(const Json& json, const char* key, std::optional<std::vector<T>>& out) {
    const Json* j = member(json, key);
    if (!j || !j->is_array()) return;
    std::vector<T> list;
    for (const auto& item : *j)
        if (auto v = as<T>(item)) list.push_back(std::move(*v));
    out = std::move(list);
}

// A list of records: each item decoded by `decode` (nothing drops it).
template <class T, class Decode>
void readList(const Json& json, const char* key, std::vector<T>& out, Decode decode) {
    const Json* j = member(json, key);
    if (!j || !j->is_array()) return;
    out.clear();
    for (const auto& item : *j)
        if (auto v = decode(item)) out.push_back(std::move(*v));
}

inline Json dateValue(Clock::WallTime time, ReadingDates form) {
    return form == ReadingDates::unixSeconds ? toUnixSeconds(time) : toReferenceSeconds(time);
}

inline std::optional<Clock::WallTime> dateFrom(const Json& j, ReadingDates form) {
    if (!j.is_number()) return std::nullopt;
    const double s = j.get<double>();
    return form == ReadingDates::unixSeconds ? fromUnixSeconds(s) : fromReferenceSeconds(s);
}

inline void readDate(const Json& json, const char* key, Clock::WallTime& out, ReadingDates form) {
    if (const Json* j = member(json, key))
        if (auto t = dateFrom(*j, form)) out = *t;
}

inline void readDate(const Json& json, const char* key, std::optional<Clock::WallTime>& out, ReadingDates form) {
    if (const Json* j = member(json, key))
        if (auto t = dateFrom(*j, form)) out = *t;
}

// A double as JSON: non-finite values as the texts "nan", "inf" and "-inf" (JSON has no number
// for them).
inline Json number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

template <class T>
void writeIf(Json& json, const char* key, const std::optional<T>& value) {
    if (!value) return;
    if constexpr (std::is_floating_point_v<T>) json[key] = number(*value);
    else json[key] = *value;
}

inline void writeDateIf(Json& json, const char* key, const std::optional<Clock::WallTime>& value, ReadingDates form) {
    if (value) json[key] = dateValue(*value, form);
}

inline Json numbers(const std::vector<double>& values) {
    Json list = Json::array();
    for (const double v : values) list.push_back(number(v));
    return list;
}

}  // namespace qv::jsonfields
