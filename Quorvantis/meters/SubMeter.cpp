#include "Quorvantis/meters/SubMeter.h"

#include <cmath>

#include "Quorvantis/base/JSONUUID.h"
#include "Quorvantis/base/UUIDText.h"
#include "platform/JSONFields.h"

namespace qv {

namespace {

struct JSONSubMeterQuantity {
    using Value = SubMeterQuantity;

    template <class Json>
    void encode(SubMeterQuantity quantity, Json& out) const {
        out = std::string(subMeterLabel(quantity));
    }

    template <class Json>
    bool decode(const Json& json, SubMeterQuantity& out, JSONReadReport&) const {
        if (!json.is_string()) return false;
        const auto quantity = subMeterQuantity(json.template get_ref<const std::string&>());
        if (quantity) out = *quantity;
        return quantity.has_value();
    }
};

// The stored form writes plain numbers; the client protocol writes non-finite ones as text.
JSONFields<SubMeter> subMeterFields(JSONDate date) {
    constexpr auto R = JSONFieldRule::required;
    constexpr auto S = JSONFieldRule::strict;
    const JSONNumberText number{date.form == JSONDateForm::unixSeconds};
    return {
        {"id", &SubMeter::id, JSONUUID{}, R},
        {"name", &SubMeter::name, R},
        {"quantity", &SubMeter::quantity, JSONSubMeterQuantity{}, R},
        {"start", &SubMeter::start, date, R},
        {"baseline", &SubMeter::baseline, number, S},
        {"baselineNote", &SubMeter::baselineNote, R},
        {"stoppedAt", &SubMeter::stoppedAt, date, S},
        {"stopValue", &SubMeter::stopValue, number, S},
        {"price", &SubMeter::price, number, S},
    };
}

// The reading a sub-meter's figures use, and its difference to the baseline by the quantity's rule.
std::optional<double> subMeterDifference(const SubMeter& meter, std::optional<double> current) {
    if (!meter.baseline) return std::nullopt;
    const auto reading = meter.stopValue ? meter.stopValue : current;
    if (!reading || !std::isfinite(*reading)) return std::nullopt;
    const double d = *reading - *meter.baseline;
    return d >= 0 || meter.quantity == SubMeterQuantity::activeNet ? d : 0.0;
}

}  // namespace

std::optional<double> SubMeter::energy(std::optional<double> current) const {
    return subMeterDifference(*this, current);
}

std::optional<double> SubMeter::cost(std::optional<double> current) const {
    if (!price || subMeterUnit(quantity) != "Wh") return std::nullopt;
    const auto e = subMeterDifference(*this, current);
    if (!e) return std::nullopt;
    return *price * *e / 1000;
}

nlohmann::ordered_json SubMeter::toJSON(JSONDateForm dates) const {
    return fieldsForDates<subMeterFields>(dates).write<nlohmann::ordered_json>(*this);
}

std::optional<SubMeter> SubMeter::fromJSON(const nlohmann::json& json, JSONDateForm dates) {
    return fieldsForDates<subMeterFields>(dates).read(json);
}

std::string SubMeter::newID() { return UUIDText::random(); }

SubMeterList decodeSubMeters(const nlohmann::json& list, JSONDateForm dates) {
    SubMeterList out;
    if (!list.is_array()) return out;
    out.isList = true;
    for (const auto& item : list) {
        if (auto meter = SubMeter::fromJSON(item, dates)) out.meters.push_back(std::move(*meter));
        else out.unreadable.push_back(item);
    }
    return out;
}

nlohmann::ordered_json encodeSubMeters(const std::vector<SubMeter>& meters, JSONDateForm dates) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& meter : meters) list.push_back(meter.toJSON(dates));
    return list;
}

}  // namespace qv
