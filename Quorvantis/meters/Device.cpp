#include "Quorvantis/meters/Device.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Quorvantis/alarms/UUIDText.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusRTUClient.h"
#include "core/modbus/ModbusTCPClient.h"

namespace qv {

namespace {

// A JSON number without fraction that fits an int.
std::optional<int> intValue(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(d);
    }
    return std::nullopt;
}

// Reads one optional member into `field`; false when it is present with the wrong type.
template <typename Read>
bool member(const nlohmann::json& object, const char* key, Read read) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    return read(*it);
}

bool readString(const nlohmann::json& value, std::string& field) {
    if (!value.is_string()) return false;
    field = value.get<std::string>();
    return true;
}

bool readInt(const nlohmann::json& value, int& field) {
    const auto i = intValue(value);
    if (!i) return false;
    field = *i;
    return true;
}

bool readDouble(const nlohmann::json& value, double& field) {
    if (!value.is_number()) return false;
    field = value.get<double>();
    return true;
}

std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

std::string Device::newID() { return UUIDText::random(); }

nlohmann::ordered_json Device::toJSON() const {
    nlohmann::ordered_json json;
    json["id"] = id;
    json["name"] = name;
    json["kind"] = std::string(ConnectionKindInfo::rawValue(kind));
    json["host"] = host;
    json["port"] = port;
    json["serialPath"] = serialPath;
    json["baudRate"] = baudRate;
    json["parity"] = std::string(SerialParityInfo::rawValue(parity));
    json["stopBits"] = stopBits;
    json["unitID"] = unitID;
    json["pollInterval"] = pollInterval;
    json["timeout"] = timeout;
    json["autoConnect"] = autoConnect;
    json["profileID"] = profileID;
    json["interfaceName"] = interfaceName;
    return json;
}

std::optional<Device> Device::fromJSON(const nlohmann::json& json, bool* idGenerated) {
    if (idGenerated) *idGenerated = false;
    if (!json.is_object()) return std::nullopt;
    Device d;
    bool idPresent = false;
    bool ok = member(json, "id", [&](const nlohmann::json& v) {
        if (!v.is_string()) return false;
        const auto canonical = UUIDText::canonical(v.get_ref<const std::string&>());
        if (!canonical) return false;
        d.id = *canonical;
        idPresent = true;
        return true;
    });
    ok = ok && member(json, "name", [&](const nlohmann::json& v) { return readString(v, d.name); });
    ok = ok && member(json, "kind", [&](const nlohmann::json& v) {
        if (!v.is_string()) return false;
        const auto kind = ConnectionKindInfo::fromRaw(v.get_ref<const std::string&>());
        if (!kind) return false;
        d.kind = *kind;
        return true;
    });
    ok = ok && member(json, "host", [&](const nlohmann::json& v) { return readString(v, d.host); });
    ok = ok && member(json, "port", [&](const nlohmann::json& v) { return readInt(v, d.port); });
    ok = ok && member(json, "serialPath", [&](const nlohmann::json& v) { return readString(v, d.serialPath); });
    ok = ok && member(json, "baudRate", [&](const nlohmann::json& v) { return readInt(v, d.baudRate); });
    ok = ok && member(json, "parity", [&](const nlohmann::json& v) {
        if (!v.is_string()) return false;
        const auto parity = SerialParityInfo::fromRaw(v.get_ref<const std::string&>());
        if (!parity) return false;
        d.parity = *parity;
        return true;
    });
    ok = ok && member(json, "stopBits", [&](const nlohmann::json& v) { return readInt(v, d.stopBits); });
    ok = ok && member(json, "unitID", [&](const nlohmann::json& v) { return readInt(v, d.unitID); });
    ok = ok && member(json, "pollInterval", [&](const nlohmann::json& v) { return readDouble(v, d.pollInterval); });
    ok = ok && member(json, "timeout", [&](const nlohmann::json& v) { return readDouble(v, d.timeout); });
    ok = ok && member(json, "autoConnect", [&](const nlohmann::json& v) {
        if (!v.is_boolean()) return false;
        d.autoConnect = v.get<bool>();
        return true;
    });
    // A wrong type here is forgiven: older versions wrote other things under this key.
    if (ok) {
        const auto it = json.find("interfaceName");
        if (it != json.end() && it->is_string()) d.interfaceName = it->get<std::string>();
    }
    ok = ok && member(json, "profileID", [&](const nlohmann::json& v) { return readString(v, d.profileID); });
    if (!ok) return std::nullopt;
    if (idGenerated) *idGenerated = !idPresent;
    return d;
}

std::string Device::connectionSummary() const {
    const std::string dot = " \u00B7 ";
    switch (kind) {
    case ConnectionKind::tcp:
        return host + ":" + std::to_string(port) + dot + "Adr. " + std::to_string(unitID);
    case ConnectionKind::rtu: {
        const std::string port = serialPath.empty() ? "keine Schnittstelle" : lastPathComponent(serialPath);
        return port + dot + std::to_string(baudRate) + " Bd" + dot + "Adr. " + std::to_string(unitID);
    }
    case ConnectionKind::demo:
        return "Simulation";
    }
    return {};
}

std::shared_ptr<ModbusTransport> Device::makeTransport() const {
    const auto unit = static_cast<std::uint8_t>(std::clamp(unitID, 0, 255));
    switch (kind) {
    case ConnectionKind::tcp: {
        std::optional<std::string> adapter;
        if (!interfaceName.empty()) adapter = interfaceName;
        return std::make_shared<ModbusTCPClient>(host, static_cast<std::uint16_t>(std::clamp(port, 0, 65535)), unit,
                                                 timeout, adapter);
    }
    case ConnectionKind::rtu:
        return std::make_shared<ModbusRTUClient>(serialPath, baudRate, parity, stopBits, unit, timeout);
    case ConnectionKind::demo:
        return std::make_shared<DemoDevice>();
    }
    return std::make_shared<DemoDevice>();
}

}  // namespace qv
