#include "platform/JSONFields.h"

#include "platform/Base64.h"

namespace qv {

namespace jsonvalue {

std::optional<double> nonFiniteNumber(std::string_view text) {
    if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<double>::infinity();
    if (text == "-inf") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

const char* nonFiniteText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return nullptr;
}

}  // namespace jsonvalue

std::string JSONData::base64(const Value& bytes) { return base64Encode(std::span<const std::uint8_t>(bytes)); }

std::optional<JSONData::Value> JSONData::bytes(std::string_view base64) { return base64Decode(base64); }

}  // namespace qv
