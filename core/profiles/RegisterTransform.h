#pragma once
// A special decoding of a profile register after scaling.
#include <optional>
#include <string_view>

namespace qv {

enum class RegisterTransform {
    // A power factor in the Schneider encoding (reading between −2 and 2), folded back into −1 … 1.
    schneiderPowerFactor,
};

constexpr std::string_view rawValue(RegisterTransform) { return "schneiderPowerFactor"; }

constexpr std::optional<RegisterTransform> registerTransformFromRaw(std::string_view text) {
    if (text == "schneiderPowerFactor") return RegisterTransform::schneiderPowerFactor;
    return std::nullopt;
}

}  // namespace qv
