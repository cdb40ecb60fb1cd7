#pragma once
// Typed access to the members of a node's JSON answers, shared by the reader and the stored form.
// A member that is missing or of another type gives nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv::luminexvalues {

using Json = nlohmann::json;

// A signed 64-bit decimal: an optional "+" or "-" and one or more digits, in range.
std::optional<std::int64_t> decimal(std::string_view text);

// A JSON number with an integral value within the signed 64-bit range.
std::optional<std::int64_t> integer(const Json& value);
// As integer(), but a counter above the range stays at its largest value instead of being lost.
std::optional<std::int64_t> counter(const Json& value);

const Json* member(const Json& object, std::string_view key);  // nullptr unless an object holding the key
std::optional<std::string> text(const Json& object, std::string_view key);
std::optional<std::int64_t> integer(const Json& object, std::string_view key);
std::optional<bool> boolean(const Json& object, std::string_view key);

}  // namespace qv::luminexvalues
