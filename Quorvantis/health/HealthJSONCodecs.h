#pragma once
// Field-table codecs of the health records (see platform/JSONFields.h): a severity as its integer
// value 0...4, and a real number that must be finite. Include only from sources.
#include <cmath>

#include "Quorvantis/base/NetSeverity.h"
#include "platform/JSONFields.h"

namespace qv {

struct JSONSeverity {
    using Value = NetSeverity;

    template <class Json>
    void encode(const NetSeverity& severity, Json& out) const {
        out = static_cast<int>(severity);
    }

    template <class Json>
    bool decode(const Json& json, NetSeverity& out, JSONReadReport&) const {
        const auto value = jsonvalue::wholeNumber<long long>(json);
        if (!value) return false;
        const auto severity = netSeverity(*value);
        if (!severity) return false;
        out = *severity;
        return true;
    }
};

struct JSONFiniteNumber {
    using Value = double;

    template <class Json>
    void encode(const double& value, Json& out) const {
        out = value;
    }

    template <class Json>
    bool decode(const Json& json, double& out, JSONReadReport&) const {
        if (!json.is_number()) return false;
        const double value = json.template get<double>();
        if (!std::isfinite(value)) return false;
        out = value;
        return true;
    }
};

}  // namespace qv
