#include "Quorvantis/patch/PowerMemory.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "Quorvantis/patch/PatchFixture.h"
#include "platform/UserDefaults.h"

namespace qv {
namespace {

std::string powerMemoryKeyPart(const std::string& text) {
    auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    auto end = text.find_last_not_of(" \t");
    std::string part = text.substr(begin, end - begin + 1);
    std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return std::tolower(c); });
    return part;
}

}  // namespace

std::string PowerMemory::key(const PatchFixture& fixture) {
    const auto maker = powerMemoryKeyPart(fixture.manufacturer);
    const auto model = powerMemoryKeyPart(fixture.model);
    if (maker.empty()) return model;
    if (model.empty()) return maker;
    return maker + "|" + model;
}

std::map<std::string, double> PowerMemory::all() {
    std::map<std::string, double> result;
    const auto stored = UserDefaults::standard().get(defaultsKey);
    if (!stored || !stored->is_object()) return result;
    for (const auto& [name, value] : stored->items())
        if (value.is_number() && std::isfinite(value.get<double>())) result[name] = value.get<double>();
    return result;
}

void PowerMemory::setAll(const std::map<std::string, double>& values) {
    UserDefaults::standard().set(defaultsKey, nlohmann::json(values));
}

std::optional<double> PowerMemory::power(const PatchFixture& fixture) {
    const auto values = all();
    const auto it = values.find(key(fixture));
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void PowerMemory::remember(const PatchFixture& fixture, double watts) {
    const auto k = key(fixture);
    if (k.empty() || !(watts > 0)) return;
    auto values = all();
    values[k] = watts;
    setAll(values);
}

}  // namespace qv
