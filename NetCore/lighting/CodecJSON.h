#pragma once
// Tolerant reading of the JSON members of the lighting codecs' records: a member that is
// missing, of the wrong kind or out of range leaves the field at its default, so one bad value
// never makes a whole stored record unreadable. Include only from source files.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace qv::codecjson {

template <class Json, class T>
void read(const Json& json, const char* key, T& out) {
    if (!json.is_object()) return;
    const auto it = json.find(key);
    if (it == json.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) out = it->template get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->template get<std::string>();
    } else {
        static_assert(std::is_integral_v<T>);
        using Limits = std::numeric_limits<T>;
        if (it->is_number_unsigned()) {
            const auto v = it->template get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(Limits::max())) out = static_cast<T>(v);
        } else if (it->is_number_integer()) {
            const auto v = it->template get<std::int64_t>();
            if (v >= static_cast<std::int64_t>(Limits::min()) &&
                (v < 0 || static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(Limits::max())))
                out = static_cast<T>(v);
        } else if (it->is_number_float()) {
            // A whole number written as 5.0 still counts.
            const double d = it->template get<double>();
            if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(Limits::min()) &&
                d <= static_cast<double>(Limits::max()))
                out = static_cast<T>(d);
        }
    }
}

}  // namespace qv::codecjson
