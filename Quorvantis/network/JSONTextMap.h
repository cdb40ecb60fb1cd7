#pragma once
// Field codec of a map from texts to values (a JSON object): a member whose value does not fit
// makes the whole map not fit, so a strict field fails and a tolerant one keeps its default.
// Include from source files only (needs platform/JSONFields.h).
#include "platform/JSONFields.h"

#include <map>
#include <string>

namespace qv {

template <class V, class Codec = decltype(jsonvalue::plainCodec<V>())>
struct JSONTextMap {
    using Value = std::map<std::string, V>;
    Codec inner{};

    template <class Json>
    void encode(const Value& map, Json& out) const {
        out = Json::object();
        for (const auto& [key, value] : map) inner.encode(value, out[key]);
    }

    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport& report) const {
        if (!json.is_object()) return false;
        Value map;
        for (auto it = json.begin(); it != json.end(); ++it) {
            V value{};
            const int dropped = report.droppedItems;
            if (!inner.decode(it.value(), value, report) || report.droppedItems != dropped) return false;
            map.emplace(it.key(), std::move(value));
        }
        out = std::move(map);
        return true;
    }
};

}  // namespace qv
