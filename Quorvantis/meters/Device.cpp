#include "Quorvantis/meters/Device.h"

#include <algorithm>

#include "Quorvantis/base/JSONUUID.h"
#include "Quorvantis/base/UUIDText.h"
#include "core/modbus/DemoDevice.h"
#include "core/modbus/ModbusRTUClient.h"
#include "core/modbus/ModbusTCPClient.h"

namespace qv {

namespace {

constexpr auto strict = JSONFieldRule::strict;

// Every member may be missing; one of the wrong type makes the record unreadable, except
// "interfaceName": older versions wrote other things under that key.
const JSONFields<Device> deviceFields{
    {"id", &Device::id, JSONUUID{}, strict},
    {"name", &Device::name, strict},
    {"kind", &Device::kind, JSONEnum<ConnectionKind>(ConnectionKindInfo::allCases, ConnectionKindInfo::rawValue), strict},
    {"host", &Device::host, strict},
    {"port", &Device::port, strict},
    {"serialPath", &Device::serialPath, strict},
    {"baudRate", &Device::baudRate, strict},
    {"parity", &Device::parity, JSONEnum<SerialParity>(SerialParityInfo::allCases, SerialParityInfo::rawValue), strict},
    {"stopBits", &Device::stopBits, strict},
    {"unitID", &Device::unitID, strict},
    {"pollInterval", &Device::pollInterval, strict},
    {"timeout", &Device::timeout, strict},
    {"autoConnect", &Device::autoConnect, strict},
    {"profileID", &Device::profileID, strict},
    {"interfaceName", &Device::interfaceName},
};

std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

std::string Device::newID() { return UUIDText::random(); }

nlohmann::ordered_json Device::toJSON() const { return deviceFields.write(*this); }

std::optional<Device> Device::fromJSON(const nlohmann::json& json, bool* idGenerated) {
    if (idGenerated) *idGenerated = false;
    auto device = deviceFields.read(json);
    if (device && idGenerated) {
        const auto id = json.find("id");
        *idGenerated = id == json.end() || id->is_null();
    }
    return device;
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
