#pragma once
// The check the stored-record targets share: any JSON value decodes without failing (or is
// refused as a whole where the record says so), and a record that was stored once comes back
// unchanged from every further save, so saving again never alters what was read. (The first save
// may round: dates are stored as seconds in a double, which keeps about a tenth of a microsecond.)

#include "FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace qv::fuzz {

// `decode` takes a nlohmann::json and gives an optional record; `encode` gives its JSON (also an
// ordered one).
template <class Decode, class Encode>
void requireRoundTrip(const nlohmann::json& json, Decode decode, Encode encode, const char* what) {
    const auto first = decode(json);
    if (!first) return;
    const auto stored = decode(nlohmann::json::parse(encode(*first).dump()));
    require(stored.has_value(), what);
    const auto again = decode(nlohmann::json::parse(encode(*stored).dump()));
    require(again.has_value() && *again == *stored, what);
}

// The input as JSON; nothing when it is none.
inline std::optional<nlohmann::json> parseJSON(const std::uint8_t* data, std::size_t size) {
    auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

}  // namespace qv::fuzz
