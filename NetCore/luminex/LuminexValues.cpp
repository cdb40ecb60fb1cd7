#include "NetCore/luminex/LuminexValues.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv::luminexvalues {

std::optional<std::int64_t> decimal(std::string_view text) {
    std::string normal;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-') normal.push_back('-');
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    normal.append(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (ec != std::errc() || end != normal.data() + normal.size()) return std::nullopt;
    return value;
}

namespace {

constexpr double twoTo63 = 9223372036854775808.0;

}  // namespace

std::optional<std::int64_t> integer(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d) || d < -twoTo63 || d >= twoTo63) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::int64_t> counter(const Json& value) {
    if (auto v = integer(value)) return v;
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    if (value.is_number_unsigned()) return top;
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (d == std::trunc(d) && d >= twoTo63) return top;  // also +infinity never comes from JSON
    }
    return std::nullopt;
}

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::int64_t> integer(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    return v ? integer(*v) : std::nullopt;
}

std::optional<bool> boolean(const Json& object, std::string_view key) {
    const Json* v = member(object, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

}  // namespace qv::luminexvalues
