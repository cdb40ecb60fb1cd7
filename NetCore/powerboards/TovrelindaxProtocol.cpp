#include "NetCore/powerboards/TovrelindaxProtocol.h"

#include <array>
#include <mutex>
#include <utility>

#include "NetCore/powerboards/TovrelindaxReader.h"
#include "platform/Clock.h"

namespace qv::Tovrelindax {

namespace {

constexpr std::array<const char*, 7> breakerKeys{"MCCB",        "EmergencyStop",    "NeutralProtection", "X1RCD",
                                                 "BatteryLevel", "RemainingBattery", "Temperature"};
// Sent from version 2 on.
constexpr std::array<const char*, 9> laterInputKeys{"SourceCapacity",  "InputLeakage",    "InputCapacity",
                                                    "ConsideredUnderLoad", "InputL1LEDState", "InputL2LEDState",
                                                    "InputL3LEDState", "InputNLEDState",  "InputPELEDState"};
// Sent by every version.
constexpr std::array<const char*, 12> inputKeys{"L1_Voltage",   "L2_Voltage",   "L3_Voltage",   "L1_2_Voltage",
                                                "L2_3_Voltage", "L3_1_Voltage", "L1_Current",   "L2_Current",
                                                "L3_Current",   "N_Current",    "Mains_Frequency", "Mains_PF"};

Named readNamed(Reader& reader, int version) {
    Named named;
    named.name = reader.text();
    named.monitoring = reader.monitoring(version);
    return named;
}

Rack basicRackInfo(Reader& reader, int version, const std::string& address) {
    if (version < 1 || version > 3) throw ParseError::unknownVersion(version);
    Rack rack;
    rack.udpVersion = version;
    rack.ipv6 = address;
    rack.lastSeen = clock().now();

    rack.mac = reader.mac();
    reader.skip(2);
    rack.ipv4 = reader.ip4();
    reader.skip(8);  // two further IPv4 addresses
    rack.dhcp = reader.flag();
    reader.skip(3);
    rack.system = reader.text();
    rack.group = reader.text();
    rack.name = reader.text();
    rack.stage = reader.text();
    rack.location = reader.text();
    rack.eventCount = reader.u16();
    rack.systemName = reader.text();
    reader.skip(8);  // the board's clock
    if (reader.flag()) {
        rack.onMains = reader.flag();
        rack.remainingOnBattery = reader.u32();
    }
    rack.batteryState = reader.u16();
    rack.buildVersion = reader.text();
    if (!reader.atEnd()) rack.overallStatus = reader.byte();
    for (int i = 0; i < 2 && !reader.atEnd(); ++i) reader.skip(1);
    if (!reader.atEnd()) rack.hostname = reader.text();
    if (reader.remaining() >= 32) {
        for (int i = 0; i < 3; ++i) rack.voltageLL.push_back(reader.f32());
        for (int i = 0; i < 4; ++i) rack.currents.push_back(reader.f32());
        rack.frequency = reader.f32();
    }
    if (reader.remaining() >= 13) {
        rack.powerFactor = reader.f32();
        rack.temperature = reader.f32();
        rack.batteryLevel = reader.u32();
        rack.mccb = reader.byte();
    }
    // A second interface record; 20 to 23 bytes left make the packet short.
    if (reader.remaining() >= 20) reader.skip(24);
    if (!reader.atEnd()) {
        rack.xSystemType = reader.text();
        reader.text();
        reader.text();
    }
    return rack;
}

Channel readChannel(Reader& reader, int version) {
    Channel channel;
    channel.number = reader.byte();
    channel.name = reader.text();
    channel.current = reader.monitoring(version);
    if (version >= 2) {
        for (Monitoring Channel::*member : {&Channel::relay, &Channel::led, &Channel::voltage, &Channel::residualCurrent,
                                            &Channel::powerFactor, &Channel::breakerRemote})
            channel.*member = reader.monitoring(version);
    }
    channel.ledFlags = reader.byte();
    reader.skip(2);
    return channel;
}

OutputModule readModule(Reader& reader, int version) {
    OutputModule module;
    module.name = reader.text();
    module.number = reader.byte();
    const int count = reader.byte();
    module.connectors.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        OutputModule::Connector connector;
        connector.name = reader.text();
        connector.number = reader.byte();
        connector.connectorName = reader.text();
        for (int m = 0; m < 3; ++m) connector.markers.push_back(reader.text());
        reader.monitoring(version);  // read past; not kept
        module.connectors.push_back(std::move(connector));
    }
    return module;
}

MonitoringData monitoringData(Reader& reader, int version) {
    MonitoringData data;
    data.time = clock().now();
    const int channels = reader.u16();
    // Each channel takes at least a few bytes, so a count the packet cannot hold reserves nothing.
    if (static_cast<std::size_t>(channels) <= reader.remaining()) data.channels.reserve(static_cast<std::size_t>(channels));
    for (int i = 0; i < channels; ++i) data.channels.push_back(readChannel(reader, version));
    for (const char* key : breakerKeys) data.breakers.emplace(key, readNamed(reader, version));
    if (version >= 2) {
        data.sourceName = reader.text();
        for (const char* key : laterInputKeys) data.inputs.emplace(key, readNamed(reader, version));
    }
    for (const char* key : inputKeys) data.inputs.emplace(key, readNamed(reader, version));
    const int modules = reader.byte();
    for (int i = 0; i < modules; ++i) data.modules.push_back(readModule(reader, version));
    return data;
}

}  // namespace

ParseError::ParseError(Kind kind, int value, const std::string& text)
    : std::runtime_error(text), kind_(kind), value_(value) {}

ParseError ParseError::badType(int type) { return {Kind::badType, type, "Unbekannter Werttyp " + std::to_string(type)}; }

ParseError ParseError::unknownVersion(int version) {
    return {Kind::unknownVersion, version, "Unbekannte Protokollversion " + std::to_string(version)};
}

ParseError ParseError::tooShort() { return {Kind::tooShort, 0, "Paket unvollständig"}; }

Response parse(std::span<const std::uint8_t> bytes, const std::string& address) {
    Reader reader(bytes);
    if (bytes.empty()) throw ParseError::tooShort();
    const std::uint8_t protocol = reader.byte();
    if (protocol != 1) throw ParseError::unknownVersion(protocol);
    const int version = reader.u16();
    const std::uint8_t type = reader.byte();
    if (type == static_cast<std::uint8_t>(Command::ping)) return basicRackInfo(reader, version, address);
    const std::uint32_t commandID = reader.u32();
    if (type == static_cast<std::uint8_t>(Command::getMonitoringData)) return monitoringData(reader, version);
    return Other{type, commandID};
}

namespace {

std::mutex counterLock;
std::uint32_t counter = 1;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Request request(Command command, const std::string& mac) {
    Request result;
    {
        std::lock_guard guard(counterLock);
        result.id = counter++;  // wraps from 4294967295 to 0
    }
    result.bytes.reserve(11);
    result.bytes.push_back(static_cast<std::uint8_t>(command));
    for (int shift = 0; shift < 32; shift += 8) result.bytes.push_back(static_cast<std::uint8_t>(result.id >> shift));
    for (std::size_t at = 0; at < 12; at += 2) {
        // A pair that is missing or no hexadecimal number gives 0.
        const int high = at + 1 < mac.size() ? hexDigit(mac[at]) : -1;
        const int low = at + 1 < mac.size() ? hexDigit(mac[at + 1]) : -1;
        result.bytes.push_back(high < 0 || low < 0 ? 0 : static_cast<std::uint8_t>(high * 16 + low));
    }
    return result;
}

void setNextRequestID(std::uint32_t id) {
    std::lock_guard guard(counterLock);
    counter = id;
}

}  // namespace qv::Tovrelindax
