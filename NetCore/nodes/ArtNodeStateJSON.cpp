#include "NetCore/nodes/ArtNodeState.h"

#include "platform/JSONFields.h"

namespace qv {
namespace {

// A set of integers as an ascending array; read from an array in any order.
struct IntSetCodec {
    using Value = std::set<int>;
    template <class Json>
    void encode(const Value& set, Json& out) const {
        out = Json::array();
        for (int value : set) out.push_back(value);
    }
    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport&) const {
        if (!json.is_array()) return false;
        Value set;
        for (const auto& item : json) {
            auto value = jsonvalue::wholeNumber<int>(item);
            if (!value) return false;
            set.insert(*value);
        }
        out = std::move(set);
        return true;
    }
};

// A port in the form of the Art-Net codec's own conversion.
struct PortCodec {
    using Value = ArtNet::PortInfo;
    template <class Json>
    void encode(const Value& port, Json& out) const {
        out = port;
    }
    template <class Json>
    bool decode(const Json& json, Value& out, JSONReadReport&) const {
        if (!json.is_object()) return false;
        out = json.template get<ArtNet::PortInfo>();
        return true;
    }
};

JSONFields<ArtNodeState> nodeFields(JSONDate date) {
    constexpr auto R = JSONFieldRule::required;
    return {
        {"ip", &ArtNodeState::ip, R},
        {"shortName", &ArtNodeState::shortName, R},
        {"longName", &ArtNodeState::longName, R},
        {"report", &ArtNodeState::report, R},
        {"mac", &ArtNodeState::mac, R},
        {"firmware", &ArtNodeState::firmware, R},
        {"outputs", &ArtNodeState::outputs, IntSetCodec{}, R},
        {"inputs", &ArtNodeState::inputs, IntSetCodec{}, R},
        {"activeOutputs", &ArtNodeState::activeOutputs, IntSetCodec{}, R},
        {"ports", &ArtNodeState::ports, PortCodec{}, R},
        {"oem", &ArtNodeState::oem, R},
        {"esta", &ArtNodeState::esta, R},
        {"lastSeen", &ArtNodeState::lastSeen, date, R},
        {"interface", &ArtNodeState::interface, R},
    };
}

}  // namespace

nlohmann::ordered_json ArtNodeState::toJSON(JSONDateForm dates) const {
    return fieldsForDates<nodeFields>(dates).write<nlohmann::ordered_json>(*this);
}

std::optional<ArtNodeState> ArtNodeState::fromJSON(const nlohmann::json& json, JSONDateForm dates) {
    return fieldsForDates<nodeFields>(dates).read(json);
}

}  // namespace qv
