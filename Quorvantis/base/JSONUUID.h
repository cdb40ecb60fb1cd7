#pragma once
// The field-table codec of UUID ids (see platform/JSONFields.h): read in either case and kept in
// the canonical upper-case text; a text that is no UUID does not fit. Include only from sources.
#include "Quorvantis/base/UUIDText.h"
#include "platform/JSONFields.h"

namespace qv {
inline namespace alarms {

struct JSONUUID {
    using Value = std::string;

    template <class Json>
    void encode(const std::string& id, Json& out) const {
        out = id;
    }

    template <class Json>
    bool decode(const Json& json, std::string& out, JSONReadReport&) const {
        if (!json.is_string()) return false;
        auto id = UUIDText::canonical(json.template get_ref<const std::string&>());
        if (id) out = std::move(*id);
        return id.has_value();
    }
};

}  // namespace alarms
}  // namespace qv
