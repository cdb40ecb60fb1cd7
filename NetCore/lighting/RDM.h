#pragma once
// Remote Device Management (ANSI E1.20) messages as they travel inside Art-Net ArtRdm: without
// the start code 0xCC, checksum included (length field and checksum still count the start code).
// Builds GET and SET requests from the program's own controller UID, checks and parses
// responses, and decodes the parameter data of the parameters the program reads and writes.
// All numbers on the wire are big-endian. Stateless apart from the controller UID; safe from
// any thread.
//
//   auto request = qv::RDM::get(qv::RDM::PID::deviceInfo, uid, transaction);  // nothing if too long
//   if (auto response = qv::RDM::parse(bytes)) auto info = qv::RDM::DeviceInfo::decode(response->data);

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qv {

class RDM {
public:
    // Unique id of an RDM device: ESTA manufacturer code and device number.
    struct UID {
        std::uint16_t manufacturer = 0;
        std::uint32_t device = 0;

        UID() = default;
        UID(std::uint16_t manufacturer, std::uint32_t device) : manufacturer(manufacturer), device(device) {}
        // From the first six bytes (manufacturer, then device, both big-endian); nothing when
        // fewer than six bytes are given.
        static std::optional<UID> fromBytes(std::span<const std::uint8_t> bytes);

        std::array<std::uint8_t, 6> bytes() const;
        // "%04X:%08X", e.g. "7FF0:00A1B2C3": how devices are shown and keyed elsewhere.
        std::string description() const;

        auto operator<=>(const UID&) const = default;
    };

    // The program's own controller UID: manufacturer 0x7FF0 (prototyping range) and a device
    // number drawn uniformly from 1 to 0xFFFFFFF0 on first use, fixed for the process.
    static const UID& controller();

    // The parameters the program knows, in this order.
    enum class PID : std::uint16_t {
        supportedParameters = 0x0050,
        factoryDefaults = 0x0090,
        deviceInfo = 0x0060,
        personality = 0x00E0,
        personalityDescription = 0x00E1,
        startAddress = 0x00F0,
        lampState = 0x0403,
        identify = 0x1000,
        resetDevice = 0x1001,
        modelDescription = 0x0080,
        manufacturerLabel = 0x0081,
        deviceLabel = 0x0082,
        softwareVersionLabel = 0x00C0,
        sensorDefinition = 0x0200,
        sensorValue = 0x0201,
        deviceHours = 0x0400,
        lampHours = 0x0401,
        statusMessages = 0x0030,
    };
    static const std::array<PID, 18> allPIDs;
    // The known parameter with this number, or nothing.
    static std::optional<PID> pid(std::uint16_t rawValue);
    static constexpr std::uint16_t rawValue(PID pid) { return static_cast<std::uint16_t>(pid); }

    // Most parameter data a request can carry: the length byte (24 + data) stays within 255.
    static constexpr std::size_t maxParameterData = 231;

    // A GET (command class 0x20) or SET (0x30) request to `uid`, 25 + data bytes long; nothing
    // when `data` is longer than maxParameterData.
    static std::optional<std::vector<std::uint8_t>> get(PID pid, const UID& uid, std::uint8_t transaction,
                                                        std::span<const std::uint8_t> data = {});
    static std::optional<std::vector<std::uint8_t>> set(PID pid, const UID& uid, std::uint8_t transaction,
                                                        std::span<const std::uint8_t> data = {});

    struct Response {
        UID source;                      // the responder
        std::uint8_t transaction = 0;
        std::uint8_t responseType = 0;   // 0 ACK, 1 ACK_TIMER, 2 NACK_REASON, 3 ACK_OVERFLOW; not checked
        std::uint16_t pid = 0;           // raw, also for parameters outside PID
        std::vector<std::uint8_t> data;  // the parameter data
        bool isSetResponse = false;

        // German text of the NACK reason code in the data; meaningful when responseType is 2.
        std::string nackReason() const;

        bool operator==(const Response&) const = default;
    };

    // A GET or SET response whose lengths agree (and whose checksum matches when both checksum
    // bytes are present); nothing otherwise, also for requests and discovery messages.
    static std::optional<Response> parse(std::span<const std::uint8_t> bytes);

    struct StatusMessage {
        std::uint8_t type = 0;
        std::uint16_t messageID = 0;
        std::int16_t value1 = 0;
        std::int16_t value2 = 0;
        std::uint16_t subDevice = 0;

        bool isError() const { return type == 0x04; }
        bool isWarning() const { return type == 0x03; }
        bool isCleared() const { return type == 0x12 || type == 0x13 || type == 0x14; }
        // German text from the message id and the two values.
        std::string text() const;

        bool operator==(const StatusMessage&) const = default;
    };
    // One message per complete 9-byte record; a partial record at the end is ignored.
    static std::vector<StatusMessage> statusMessages(std::span<const std::uint8_t> data);

    struct DeviceInfo {
        int modelID = 0;
        int category = 0;
        std::uint32_t softwareVersionID = 0;
        int footprint = 0;
        int personality = 0;
        int personalityCount = 0;
        int startAddress = 0;
        int sensorCount = 0;

        // DEVICE_INFO data; all zero when shorter than 19 bytes.
        static DeviceInfo decode(std::span<const std::uint8_t> data);

        bool operator==(const DeviceInfo&) const = default;
    };

    struct SensorDefinition {
        int number = 0;
        int type = 0;    // E1.20 sensor type code
        int unit = 0;    // E1.20 unit code
        int prefix = 0;  // E1.20 prefix code
        int normalMax = 0;
        std::string description;

        // SENSOR_DEFINITION data; nothing when shorter than 13 bytes.
        static std::optional<SensorDefinition> decode(std::span<const std::uint8_t> data);

        // Multiplier from a raw value to the unit, by the E1.20 prefix table (deci 0.1 ...
        // yocto 1e-24, deca 10 ... yotta 1e24); 1 for no prefix and for codes outside the table.
        double factor() const;
        bool isTemperature() const { return type == 0; }

        bool operator==(const SensorDefinition&) const = default;
    };

    struct Personality {
        int number = 0;
        int footprint = 0;
        std::string description;

        // DMX_PERSONALITY_DESCRIPTION data; nothing when shorter than 3 bytes.
        static std::optional<Personality> decode(std::span<const std::uint8_t> data);

        bool operator==(const Personality&) const = default;
    };

    struct SensorReading {
        int number = 0;
        int value = 0;  // the present value, raw
        bool operator==(const SensorReading&) const = default;
    };

    // SUPPORTED_PARAMETERS data: every complete big-endian pair, repeats collapsed.
    static std::set<std::uint16_t> supportedPIDs(std::span<const std::uint8_t> data);
    // SENSOR_VALUE data: sensor number and present value; nothing when shorter than 3 bytes.
    static std::optional<SensorReading> sensorValue(std::span<const std::uint8_t> data);
    // DEVICE_HOURS / LAMP_HOURS data; nothing when shorter than 4 bytes.
    static std::optional<std::uint32_t> uint32(std::span<const std::uint8_t> data);
    // Label and description data: up to the first zero byte, UTF-8 repaired, blanks trimmed.
    static std::string text(std::span<const std::uint8_t> data);
};

// JSON forms (keys as the field names). Reading is tolerant: a missing or unusable member keeps
// its default, so stored and mirrored records always decode.
void to_json(nlohmann::json& json, const RDM::UID& uid);
void to_json(nlohmann::ordered_json& json, const RDM::UID& uid);
void from_json(const nlohmann::json& json, RDM::UID& uid);
void from_json(const nlohmann::ordered_json& json, RDM::UID& uid);

void to_json(nlohmann::json& json, const RDM::StatusMessage& message);
void to_json(nlohmann::ordered_json& json, const RDM::StatusMessage& message);
void from_json(const nlohmann::json& json, RDM::StatusMessage& message);
void from_json(const nlohmann::ordered_json& json, RDM::StatusMessage& message);

void to_json(nlohmann::json& json, const RDM::DeviceInfo& info);
void to_json(nlohmann::ordered_json& json, const RDM::DeviceInfo& info);
void from_json(const nlohmann::json& json, RDM::DeviceInfo& info);
void from_json(const nlohmann::ordered_json& json, RDM::DeviceInfo& info);

void to_json(nlohmann::json& json, const RDM::Personality& personality);
void to_json(nlohmann::ordered_json& json, const RDM::Personality& personality);
void from_json(const nlohmann::json& json, RDM::Personality& personality);
void from_json(const nlohmann::ordered_json& json, RDM::Personality& personality);

}  // namespace qv

template <>
struct std::hash<qv::RDM::UID> {
    std::size_t operator()(const qv::RDM::UID& uid) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{uid.manufacturer} << 32) | uid.device);
    }
};
