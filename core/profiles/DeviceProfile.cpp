#include "core/profiles/DeviceProfile.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/profiles/ProfileError.h"

namespace qv {

namespace {

using Json = nlohmann::json;

// How a failure message names the profile: "Geräteprofil „Name“" (the id while the name is not
// known yet), and ", Register n" (counted from 1) for a register's fault.
struct Where {
    std::string profile;
    int registerNumber = 0;

    std::string prefix() const {
        std::string text = profile.empty() ? "Geräteprofil" : "Geräteprofil „" + profile + "“";
        if (registerNumber > 0) text += ", Register " + std::to_string(registerNumber);
        return text + ": ";
    }
    [[noreturn]] void fail(const std::string& sentence) const { throw ProfileError(prefix() + sentence); }
    [[noreturn]] void missing(const char* key) const { fail(std::string("„") + key + "“ fehlt."); }
    [[noreturn]] void wrongKind(const char* key) const {
        fail(std::string("„") + key + "“ hat den falschen Typ.");
    }
    [[noreturn]] void unknown(const char* key, const std::string& text) const {
        fail("„" + text + "“ ist kein gültiger Wert für „" + key + "“.");
    }
};

// The member, or nothing when it is absent or null (null counts as missing).
const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// A JSON number holding a whole value (also written as 12.0), as a double.
std::optional<double> wholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<double>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number) return number;
    }
    return std::nullopt;
}

std::string text(const Json& object, const char* key, const Where& where, const std::string& fallback) {
    const Json* value = member(object, key);
    if (!value) return fallback;
    if (!value->is_string()) where.wrongKind(key);
    return value->get<std::string>();
}

int integer(const Json& object, const char* key, const Where& where, int fallback) {
    const Json* value = member(object, key);
    if (!value) return fallback;
    const auto number = wholeNumber(*value);
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        where.wrongKind(key);
    return static_cast<int>(*number);
}

bool flag(const Json& object, const char* key, const Where& where) {
    const Json* value = member(object, key);
    if (!value) return false;
    if (!value->is_boolean()) where.wrongKind(key);
    return value->get<bool>();
}

std::string numberText(double number) {
    if (std::fabs(number) < 1e15) return std::to_string(static_cast<long long>(number));
    return Json(number).dump();
}

// The register space is 16 bits wide: a value must lie wholly inside 0 … 65535. Requests are
// never formed from a wrapped address.
std::optional<std::string> rangeProblem(double address, RegisterDataType type) {
    if (address < 0 || address > 65535)
        return "Adresse " + numberText(address) + " liegt außerhalb von 0 bis 65535.";
    const int width = registerWidth(type);
    if (address + width - 1 > 65535)
        return "Adresse " + numberText(address) + " mit " + std::to_string(width) +
               " Registern reicht über 65535 hinaus.";
    return std::nullopt;
}

ProfileRegister readRegister(const Json& object, const Where& where) {
    if (!object.is_object()) where.fail("kein JSON-Objekt.");
    ProfileRegister reg;

    const Json* id = member(object, "id");
    if (!id) where.missing("id");
    const auto idNumber = wholeNumber(*id);
    if (!idNumber || *idNumber < std::numeric_limits<int>::min() || *idNumber > std::numeric_limits<int>::max())
        where.wrongKind("id");
    reg.id = static_cast<int>(*idNumber);

    const Json* address = member(object, "address");
    if (!address) where.missing("address");
    const auto addressNumber = wholeNumber(*address);
    if (!addressNumber) where.wrongKind("address");

    const Json* type = member(object, "type");
    if (!type) where.missing("type");
    if (!type->is_string()) where.wrongKind("type");
    const auto typeValue = registerDataTypeFromRaw(type->get<std::string>());
    if (!typeValue) where.unknown("type", type->get<std::string>());
    reg.type = *typeValue;

    if (const auto problem = rangeProblem(*addressNumber, reg.type)) where.fail(*problem);
    reg.address = static_cast<int>(*addressNumber);

    if (const Json* order = member(object, "order")) {
        if (!order->is_string()) where.wrongKind("order");
        const auto value = wordOrderFromRaw(order->get<std::string>());
        if (!value) where.unknown("order", order->get<std::string>());
        reg.order = *value;
    }
    if (const Json* scale = member(object, "scale")) {
        if (!scale->is_number()) where.wrongKind("scale");
        reg.scale = scale->get<double>();
    }
    if (const Json* function = member(object, "function")) {
        const auto number = wholeNumber(*function);
        if (!number) where.wrongKind("function");
        if (*number < 0 || *number > 255)
            where.fail("Funktionscode " + numberText(*number) + " liegt außerhalb von 0 bis 255.");
        reg.function = static_cast<std::uint8_t>(*number);
    }
    if (const Json* transform = member(object, "transform")) {
        if (!transform->is_string()) where.wrongKind("transform");
        const auto value = registerTransformFromRaw(transform->get<std::string>());
        if (!value) where.unknown("transform", transform->get<std::string>());
        reg.transform = *value;
    }
    return reg;
}

nlohmann::ordered_json registerJSON(const ProfileRegister& reg) {
    nlohmann::ordered_json json;
    json["id"] = reg.id;
    json["address"] = reg.address;
    json["type"] = std::string(rawValue(reg.type));
    json["order"] = std::string(rawValue(reg.order));
    // A whole factor is written as an integer ("scale": 1), a fraction as a decimal number.
    if (std::isfinite(reg.scale) && std::trunc(reg.scale) == reg.scale && std::fabs(reg.scale) < 9.0e15)
        json["scale"] = static_cast<long long>(reg.scale);
    else
        json["scale"] = reg.scale;
    json["function"] = reg.function;
    if (reg.transform) json["transform"] = std::string(rawValue(*reg.transform));
    return json;
}

}  // namespace

std::string DeviceProfile::displayName() const { return manufacturer + " " + name; }

nlohmann::ordered_json DeviceProfile::toJSON() const {
    nlohmann::ordered_json json;
    json["id"] = id;
    json["manufacturer"] = manufacturer;
    json["name"] = name;
    json["models"] = models;
    json["notes"] = notes;
    json["source"] = source;
    json["defaultPort"] = defaultPort;
    json["defaultUnitID"] = defaultUnitID;
    json["defaultBaudRate"] = defaultBaudRate;
    json["defaultParity"] = std::string(SerialParityInfo::rawValue(defaultParity));
    json["defaultStopBits"] = defaultStopBits;
    json["isJanitzaNative"] = isJanitzaNative;
    json["serialOnly"] = serialOnly;
    json["readOnly"] = readOnly;
    json["registers"] = nlohmann::ordered_json::array();
    for (const ProfileRegister& reg : registers) json["registers"].push_back(registerJSON(reg));
    return json;
}

DeviceProfile DeviceProfile::fromJSON(const nlohmann::json& json) {
    Where where;
    if (!json.is_object()) where.fail("kein JSON-Objekt.");

    DeviceProfile profile;
    const Json* id = member(json, "id");
    if (!id) where.missing("id");
    if (!id->is_string()) where.wrongKind("id");
    profile.id = id->get<std::string>();
    where.profile = profile.id;

    const Json* name = member(json, "name");
    if (!name) where.missing("name");
    if (!name->is_string()) where.wrongKind("name");
    profile.name = name->get<std::string>();
    if (!profile.name.empty()) where.profile = profile.name;

    profile.manufacturer = text(json, "manufacturer", where, "");
    profile.models = text(json, "models", where, "");
    profile.notes = text(json, "notes", where, "");
    profile.source = text(json, "source", where, "Eigenes Profil");
    profile.defaultPort = integer(json, "defaultPort", where, 502);
    profile.defaultUnitID = integer(json, "defaultUnitID", where, 1);
    profile.defaultBaudRate = integer(json, "defaultBaudRate", where, 9600);
    if (const Json* parity = member(json, "defaultParity")) {
        if (!parity->is_string()) where.wrongKind("defaultParity");
        const auto value = SerialParityInfo::fromRaw(parity->get<std::string>());
        if (!value) where.unknown("defaultParity", parity->get<std::string>());
        profile.defaultParity = *value;
    }
    profile.defaultStopBits = integer(json, "defaultStopBits", where, 1);
    profile.isJanitzaNative = flag(json, "isJanitzaNative", where);
    profile.serialOnly = flag(json, "serialOnly", where);
    profile.readOnly = flag(json, "readOnly", where);

    if (const Json* registers = member(json, "registers")) {
        if (!registers->is_array()) where.wrongKind("registers");
        profile.registers.reserve(registers->size());
        for (std::size_t i = 0; i < registers->size(); ++i) {
            Where at = where;
            at.registerNumber = static_cast<int>(i) + 1;
            profile.registers.push_back(readRegister((*registers)[i], at));
        }
    }
    return profile;
}

std::optional<std::string> DeviceProfile::addressProblem() const {
    Where where{name.empty() ? id : name};
    for (std::size_t i = 0; i < registers.size(); ++i) {
        if (auto problem = rangeProblem(registers[i].address, registers[i].type)) {
            where.registerNumber = static_cast<int>(i) + 1;
            return where.prefix() + *problem;
        }
    }
    return std::nullopt;
}

}  // namespace qv

namespace {
inline void mix(std::size_t& seed, std::size_t h) {
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
}  // namespace

std::size_t std::hash<qv::DeviceProfile>::operator()(const qv::DeviceProfile& p) const noexcept {
    std::size_t seed = std::hash<std::string>{}(p.id);
    for (const std::string* s : {&p.manufacturer, &p.name, &p.models, &p.notes, &p.source})
        mix(seed, std::hash<std::string>{}(*s));
    for (int n : {p.defaultPort, p.defaultUnitID, p.defaultBaudRate, static_cast<int>(p.defaultParity),
                  p.defaultStopBits, int(p.isJanitzaNative), int(p.serialOnly), int(p.readOnly)})
        mix(seed, std::hash<int>{}(n));
    for (const qv::ProfileRegister& r : p.registers) mix(seed, std::hash<qv::ProfileRegister>{}(r));
    return seed;
}
