#include "NetCore/lighting/RDM.h"

#include "NetCore/lighting/PacketText.h"
#include "NetCore/protocols/WireText.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>

namespace qv {

namespace {

using wiretext::be16;
using wiretext::be32;

constexpr std::uint8_t subStartCode = 0x01;
constexpr std::uint8_t startCode = 0xCC;
constexpr std::uint8_t getCommand = 0x20;
constexpr std::uint8_t setCommand = 0x30;
constexpr std::uint8_t getCommandResponse = 0x21;
constexpr std::uint8_t setCommandResponse = 0x31;
constexpr std::uint16_t prototypingManufacturer = 0x7FF0;

// Offsets into a message without its start code.
constexpr std::size_t lengthOffset = 1;
constexpr std::size_t sourceOffset = 8;
constexpr std::size_t transactionOffset = 14;
constexpr std::size_t responseTypeOffset = 15;
constexpr std::size_t commandClassOffset = 19;
constexpr std::size_t pidOffset = 20;
constexpr std::size_t pdlOffset = 22;
constexpr std::size_t dataOffset = 23;
// Message length (which counts the absent start code) of a message without parameter data.
constexpr std::size_t emptyMessageLength = 24;

std::uint16_t checksum(std::span<const std::uint8_t> bytes) {
    std::uint16_t sum = startCode;
    for (const auto b : bytes) sum = static_cast<std::uint16_t>(sum + b);
    return sum;
}

std::optional<std::vector<std::uint8_t>> request(std::uint8_t commandClass, RDM::PID pid, const RDM::UID& uid,
                                                 std::uint8_t transaction, std::span<const std::uint8_t> data) {
    // A longer request could not state its length in one byte; it is refused, not sent corrupt.
    if (data.size() > RDM::maxParameterData) return std::nullopt;
    std::vector<std::uint8_t> m;
    m.reserve(dataOffset + data.size() + 2);
    m.push_back(subStartCode);
    m.push_back(0);  // length, below
    const auto destination = uid.bytes();
    m.insert(m.end(), destination.begin(), destination.end());
    const auto source = RDM::controller().bytes();
    m.insert(m.end(), source.begin(), source.end());
    m.push_back(transaction);
    m.push_back(0x01);  // port id
    m.push_back(0x00);  // message count
    m.push_back(0x00);  // sub-device: root
    m.push_back(0x00);
    m.push_back(commandClass);
    const auto raw = RDM::rawValue(pid);
    m.push_back(static_cast<std::uint8_t>(raw >> 8));
    m.push_back(static_cast<std::uint8_t>(raw));
    m.push_back(static_cast<std::uint8_t>(data.size()));
    m.insert(m.end(), data.begin(), data.end());
    m[lengthOffset] = static_cast<std::uint8_t>(m.size() + 1);  // + the absent start code
    const std::uint16_t sum = checksum(m);
    m.push_back(static_cast<std::uint8_t>(sum >> 8));
    m.push_back(static_cast<std::uint8_t>(sum));
    return m;
}

}  // namespace

std::optional<RDM::UID> RDM::UID::fromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 6) return std::nullopt;
    return UID(be16(bytes.data()), be32(bytes.data() + 2));
}

std::array<std::uint8_t, 6> RDM::UID::bytes() const {
    return {static_cast<std::uint8_t>(manufacturer >> 8), static_cast<std::uint8_t>(manufacturer),
            static_cast<std::uint8_t>(device >> 24),      static_cast<std::uint8_t>(device >> 16),
            static_cast<std::uint8_t>(device >> 8),       static_cast<std::uint8_t>(device)};
}

std::string RDM::UID::description() const { return fmt::format("{:04X}:{:08X}", manufacturer, device); }

const RDM::UID& RDM::controller() {
    static const UID uid = [] {
        std::random_device source;
        std::uniform_int_distribution<std::uint32_t> draw(1, 0xFFFFFFF0u);
        return UID(prototypingManufacturer, draw(source));
    }();
    return uid;
}

const std::array<RDM::PID, 18> RDM::allPIDs = {
    PID::supportedParameters, PID::factoryDefaults,      PID::deviceInfo,     PID::personality,
    PID::personalityDescription, PID::startAddress,      PID::lampState,      PID::identify,
    PID::resetDevice,         PID::modelDescription,     PID::manufacturerLabel, PID::deviceLabel,
    PID::softwareVersionLabel, PID::sensorDefinition,    PID::sensorValue,    PID::deviceHours,
    PID::lampHours,           PID::statusMessages,
};

std::optional<RDM::PID> RDM::pid(std::uint16_t raw) {
    for (const auto p : allPIDs)
        if (rawValue(p) == raw) return p;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> RDM::get(PID pid, const UID& uid, std::uint8_t transaction,
                                                  std::span<const std::uint8_t> data) {
    return request(getCommand, pid, uid, transaction, data);
}

std::optional<std::vector<std::uint8_t>> RDM::set(PID pid, const UID& uid, std::uint8_t transaction,
                                                  std::span<const std::uint8_t> data) {
    return request(setCommand, pid, uid, transaction, data);
}

std::optional<RDM::Response> RDM::parse(std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    if (n < dataOffset || b[0] != subStartCode) return std::nullopt;
    const std::size_t length = b[lengthOffset];
    const std::size_t pdl = b[pdlOffset];
    // Everything up to the end of the parameter data must be there.
    if (length < emptyMessageLength || n < length - 1) return std::nullopt;
    if (pdl + emptyMessageLength > length) return std::nullopt;
    const std::uint8_t commandClass = b[commandClassOffset];
    if (commandClass != getCommandResponse && commandClass != setCommandResponse) return std::nullopt;
    // The checksum sits at length - 1 (the length counts the absent start code); it is checked
    // whenever both of its bytes arrived.
    if (n > length) {
        if (checksum(b.first(length - 1)) != be16(b.data() + length - 1)) return std::nullopt;
    }
    Response r;
    r.source = *UID::fromBytes(b.subspan(sourceOffset, 6));
    r.transaction = b[transactionOffset];
    r.responseType = b[responseTypeOffset];
    r.pid = be16(b.data() + pidOffset);
    r.data.assign(b.begin() + dataOffset, b.begin() + static_cast<std::ptrdiff_t>(dataOffset + pdl));
    r.isSetResponse = commandClass == setCommandResponse;
    return r;
}

std::vector<RDM::StatusMessage> RDM::statusMessages(std::span<const std::uint8_t> data) {
    constexpr std::size_t recordLength = 9;
    std::vector<StatusMessage> out;
    for (std::size_t k = 0; k + recordLength <= data.size(); k += recordLength) {
        const std::uint8_t* p = data.data() + k;
        StatusMessage m;
        m.subDevice = be16(p);
        m.type = p[2];
        m.messageID = be16(p + 3);
        m.value1 = static_cast<std::int16_t>(be16(p + 5));
        m.value2 = static_cast<std::int16_t>(be16(p + 7));
        out.push_back(m);
    }
    return out;
}

RDM::DeviceInfo RDM::DeviceInfo::decode(std::span<const std::uint8_t> d) {
    DeviceInfo info;
    if (d.size() < 19) return info;
    info.modelID = be16(d.data() + 2);
    info.category = be16(d.data() + 4);
    info.softwareVersionID = be32(d.data() + 6);
    info.footprint = be16(d.data() + 10);
    info.personality = d[12];
    info.personalityCount = d[13];
    info.startAddress = be16(d.data() + 14);
    info.sensorCount = d[18];
    return info;
}

std::optional<RDM::SensorDefinition> RDM::SensorDefinition::decode(std::span<const std::uint8_t> d) {
    constexpr std::size_t descriptionOffset = 13;
    if (d.size() < descriptionOffset) return std::nullopt;
    SensorDefinition s;
    s.number = d[0];
    s.type = d[1];
    s.unit = d[2];
    s.prefix = d[3];
    s.normalMax = static_cast<std::int16_t>(be16(d.data() + 10));
    s.description = packettext::readName(d.subspan(descriptionOffset));
    return s;
}

double RDM::SensorDefinition::factor() const {
    // E1.20 prefix codes: 0x01-0x0A divide, 0x11-0x1A multiply.
    static constexpr double small[] = {1.0,   1e-1,  1e-2,  1e-3,  1e-6, 1e-9,
                                       1e-12, 1e-15, 1e-18, 1e-21, 1e-24};
    static constexpr double large[] = {1e1, 1e2, 1e3, 1e6, 1e9, 1e12, 1e15, 1e18, 1e21, 1e24};
    if (prefix >= 0x00 && prefix <= 0x0A) return small[prefix];
    if (prefix >= 0x11 && prefix <= 0x1A) return large[prefix - 0x11];
    return 1.0;
}

std::optional<RDM::Personality> RDM::Personality::decode(std::span<const std::uint8_t> d) {
    constexpr std::size_t descriptionOffset = 3;
    if (d.size() < descriptionOffset) return std::nullopt;
    Personality p;
    p.number = d[0];
    p.footprint = be16(d.data() + 1);
    p.description = RDM::text(d.subspan(descriptionOffset));
    return p;
}

std::set<std::uint16_t> RDM::supportedPIDs(std::span<const std::uint8_t> data) {
    std::set<std::uint16_t> out;
    for (std::size_t k = 0; k + 2 <= data.size(); k += 2) out.insert(be16(data.data() + k));
    return out;
}

std::optional<RDM::SensorReading> RDM::sensorValue(std::span<const std::uint8_t> data) {
    if (data.size() < 3) return std::nullopt;
    return SensorReading{data[0], static_cast<std::int16_t>(be16(data.data() + 1))};
}

std::optional<std::uint32_t> RDM::uint32(std::span<const std::uint8_t> data) {
    if (data.size() < 4) return std::nullopt;
    return be32(data.data());
}

std::string RDM::text(std::span<const std::uint8_t> data) {
    return packettext::trimUnicodeBlanks(packettext::readName(data));
}

}  // namespace qv
