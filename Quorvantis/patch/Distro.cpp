#include "Quorvantis/patch/Distro.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorvantis/base/UUIDText.h"

namespace qv {
namespace {

std::optional<std::string> distroUUIDMember(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return UUIDText::canonical(it->get<std::string>());
}

template <typename T>
void distroMember(const nlohmann::json& json, const char* key, T& into) {
    const auto it = json.find(key);
    if (it == json.end()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) into = it->get<std::string>();
    } else if constexpr (std::is_same_v<T, double>) {
        if (it->is_number() && std::isfinite(it->get<double>())) into = it->get<double>();
    } else {
        if (it->is_number_integer()) into = it->get<T>();
        // A whole number written as 8.0 is still a whole number.
        else if (it->is_number_float()) {
            const double d = it->get<double>();
            if (std::floor(d) == d && std::abs(d) < 9.0e15) into = static_cast<T>(d);
        }
    }
}

}  // namespace

Distro::Distro() : id(UUIDText::random()) {}

nlohmann::json Distro::toJSON(const Distro& d) {
    nlohmann::json json{{"id", d.id},           {"name", d.name},   {"typeID", d.typeID},
                        {"inputAmps", d.inputAmps}, {"han16", d.han16}, {"schuko", d.schuko},
                        {"notes", d.notes}};
    if (d.parentID) json["parentID"] = *d.parentID;
    if (d.meterDevice) json["meterDevice"] = *d.meterDevice;
    if (d.tovrelindax) json["tovrelindax"] = *d.tovrelindax;
    return json;
}

std::optional<Distro> Distro::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    Distro d;
    if (auto id = distroUUIDMember(json, "id")) d.id = *id;
    distroMember(json, "name", d.name);
    distroMember(json, "typeID", d.typeID);
    d.parentID = distroUUIDMember(json, "parentID");
    distroMember(json, "inputAmps", d.inputAmps);
    distroMember(json, "han16", d.han16);
    distroMember(json, "schuko", d.schuko);
    d.inputAmps = std::clamp(d.inputAmps, 16.0, 630.0);
    d.han16 = std::clamp<std::int64_t>(d.han16, 0, 32);
    d.schuko = std::clamp<std::int64_t>(d.schuko, 0, 48);
    d.meterDevice = distroUUIDMember(json, "meterDevice");
    if (const auto it = json.find("tovrelindax"); it != json.end() && it->is_string())
        d.tovrelindax = it->get<std::string>();
    distroMember(json, "notes", d.notes);
    return d;
}

const std::vector<DistroType>& DistroType::library() {
    static const std::vector<DistroType> types{
        {"pl400-4x125", "Powerlock 400 A → 4× CEE 125 A", "Powerlock 400 A", 400, "4× CEE 125 A", 0, 0},
        {"pl400-2x125-2x63", "Powerlock 400 A → 2× 125 A + 2× 63 A", "Powerlock 400 A", 400,
         "2× CEE 125 A, 2× CEE 63 A", 0, 0},
        {"pl400-6x63", "Powerlock 400 A → 6× CEE 63 A", "Powerlock 400 A", 400, "6× CEE 63 A", 0, 0},
        {"pl250-2x125", "Powerlock 250 A → 2× CEE 125 A", "Powerlock 250 A", 250, "2× CEE 125 A", 0, 0},
        {"cee125-2x63-2x32", "CEE 125 A → 2× 63 A + 2× 32 A", "CEE 125 A", 125, "2× CEE 63 A, 2× CEE 32 A", 0, 0},
        {"cee63-3x32", "CEE 63 A → 3× CEE 32 A", "CEE 63 A", 63, "3× CEE 32 A", 0, 0},
        {"cee125-8han", "CEE 125 A → 8× Han 16 (48 Kreise)", "CEE 125 A", 125, "8× Han 16", 8, 0},
        {"cee125-6han", "CEE 125 A → 6× Han 16 (36 Kreise)", "CEE 125 A", 125, "6× Han 16", 6, 0},
        {"cee63-4han", "CEE 63 A → 4× Han 16 (24 Kreise)", "CEE 63 A", 63, "4× Han 16", 4, 0},
        {"cee63-2han", "CEE 63 A → 2× Han 16 (12 Kreise)", "CEE 63 A", 63, "2× Han 16", 2, 0},
        {"cee32-2han", "CEE 32 A → 2× Han 16 (12 Kreise)", "CEE 32 A", 32, "2× Han 16", 2, 0},
        {"cee32-1han", "CEE 32 A → 1× Han 16 (6 Kreise)", "CEE 32 A", 32, "1× Han 16", 1, 0},
        {"cee32-6schuko", "CEE 32 A → 6× Schuko", "CEE 32 A", 32, "6× Schuko", 0, 6},
        {"cee16-3schuko", "CEE 16 A → 3× Schuko", "CEE 16 A", 16, "3× Schuko", 0, 3},
        {"custom", "Eigener Verteiler", "", 63, "", 0, 0},
    };
    return types;
}

const DistroType& DistroType::find(const std::string& id) {
    static const DistroType fallback{"custom", "Eigener Verteiler", "", 63, "", 0, 0};
    for (const auto& type : library())
        if (type.id == id) return type;
    return fallback;
}

std::optional<PhaseAmps> DistroLoad::rest() const {
    if (!measured) return std::nullopt;
    PhaseAmps result{};
    for (int i = 0; i < 3; ++i) result[i] = std::max(0.0, (*measured)[i] - children[i]);
    return result;
}

std::string DistroLoad::sourceLabel() const {
    if (measured) return "gemessen";
    return childrenMeasured ? "teilweise gemessen" : "berechnet";
}

}  // namespace qv
