#include "Quorvantis/network/MANetStation.h"

#include "platform/JSONFields.h"

namespace qv {
namespace {

struct VersionCodec {
    using Value = MANet::Version;
    template <class Json>
    void encode(Value version, Json& out) const {
        out = std::string(MANet::rawValue(version));
    }
    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport&) const {
        if (!json.is_string()) return false;
        auto version = MANet::version(json.template get_ref<const std::string&>());
        if (version) out = *version;
        return version.has_value();
    }
};

// The announcement in its own JSON form, with the dates of the encoder in use.
struct AnnounceCodec {
    using Value = MANet::Announce;
    MANet::Announce::DateForm dates;
    template <class Json>
    void encode(const Value& announce, Json& out) const {
        out = Json(announce.toJSON(dates));
    }
    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport&) const {
        auto announce = MANet::Announce::fromJSON(nlohmann::json(json), dates);
        if (announce) out = std::move(*announce);
        return announce.has_value();
    }
};

JSONFields<MANetStation> stationFields(JSONDate date) {
    constexpr auto R = JSONFieldRule::required;
    const auto announceDates = date.form == JSONDateForm::unixSeconds ? MANet::Announce::DateForm::unixSeconds
                                                                      : MANet::Announce::DateForm::referenceSeconds;
    return {
        {"ip", &MANetStation::ip, R},
        {"version", &MANetStation::version, VersionCodec{}, R},
        {"channels", &MANetStation::channels, R},
        {"packetsPerSecond", &MANetStation::packetsPerSecond, R},
        {"texts", &MANetStation::texts, R},
        {"versions", &MANetStation::versions, R},
        {"lastSeen", &MANetStation::lastSeen, date, R},
        {"interface", &MANetStation::interface, R},
        {"info", &MANetStation::info, AnnounceCodec{announceDates}, R},
        {"announcedNames", &MANetStation::announcedNames, JSONFieldRule::strict},
    };
}

}  // namespace

std::string MANetStation::id() const { return std::string(MANet::rawValue(version)) + "/" + ip; }

nlohmann::ordered_json MANetStation::toJSON(JSONDateForm dates) const {
    return fieldsForDates<stationFields>(dates).write(*this);
}

std::optional<MANetStation> MANetStation::fromJSON(const nlohmann::json& json, JSONDateForm dates) {
    return fieldsForDates<stationFields>(dates).read(json);
}

}  // namespace qv
