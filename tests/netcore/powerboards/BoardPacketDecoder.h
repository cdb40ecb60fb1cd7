#pragma once
// A second reader of the board packets, written for the tests straight from the wire tables and
// sharing no code with the protocol: the parser must agree with it byte for byte. Texts are taken
// as their raw bytes, so fixtures compared with it carry plain ASCII texts.
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "NetCore/powerboards/TovrelindaxReadings.h"

namespace boardtest {

namespace T = qv::Tovrelindax;

// What a packet gives: an announcement, a monitoring answer, another type, or why it fails.
struct Failure {
    enum Kind { badType, unknownVersion, tooShort } kind;
    int value = 0;
};
struct OtherPacket {
    int type = 0;
    std::uint32_t id = 0;
};
using Decoded = std::variant<T::Rack, T::MonitoringData, OtherPacket, Failure>;

class Decoder {
public:
    Decoder(const std::vector<std::uint8_t>& bytes, qv::Clock::WallTime now) : b_(bytes), now_(now) {}

    Decoded run(const std::string& sender) {
        try {
            if (b_.empty()) return Failure{Failure::tooShort};
            if (b_[0] != 1) return Failure{Failure::unknownVersion, b_[0]};
            at_ = 1;
            const int version = static_cast<int>(le(2));
            const int type = static_cast<int>(le(1));
            if (type == 0) return rack(version, sender);
            const auto id = static_cast<std::uint32_t>(le(4));
            if (type == 7) return monitoring(version);
            return OtherPacket{type, id};
        } catch (const Failure& failure) {
            return failure;
        }
    }

private:
    std::size_t left() const { return b_.size() - at_; }

    // n bytes little-endian.
    std::uint64_t le(std::size_t n) {
        if (left() < n) throw Failure{Failure::tooShort};
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{b_[at_ + i]} << (8 * i);
        at_ += n;
        return v;
    }
    double f32() {
        const auto raw = static_cast<std::uint32_t>(le(4));
        float f;
        std::memcpy(&f, &raw, 4);
        return f;
    }
    double f64() {
        const auto raw = le(8);
        double d;
        std::memcpy(&d, &raw, 8);
        return d;
    }
    std::string text() {
        std::string out;
        while (at_ < b_.size() && b_[at_] != 0) out.push_back(static_cast<char>(b_[at_++]));
        if (at_ < b_.size()) ++at_;
        return out;
    }
    double value(int type) {
        switch (type) {
            case 0: return le(1) ? 1.0 : 0.0;
            case 1: return static_cast<double>(le(1));
            case 2: return f32();
            case 3: return static_cast<double>(le(4));
            case 4: return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(le(4))));
            case 5: return f64();
        }
        throw Failure{Failure::badType, type};
    }
    T::Monitoring record(int version) {
        T::Monitoring m;
        m.enabled = le(1) != 0;
        const auto status = le(1);
        m.status = status <= 6 ? static_cast<T::Status>(status) : T::Status::notValid;
        const int type = static_cast<int>(le(1));
        m.value = value(type);
        m.min = value(type);
        m.max = value(type);
        if (version >= 2) {
            m.inUse = value(type);
            m.hardMax = value(type);
            m.hardCrit = value(type);
        }
        return m;
    }
    T::Named named(int version) {
        T::Named n;
        n.name = text();
        n.monitoring = record(version);
        return n;
    }

    T::Rack rack(int version, const std::string& sender) {
        if (version < 1 || version > 3) throw Failure{Failure::unknownVersion, version};
        T::Rack r;
        r.udpVersion = version;
        r.ipv6 = sender;
        r.lastSeen = now_;
        char mac[13];
        if (left() < 6) throw Failure{Failure::tooShort};
        std::snprintf(mac, sizeof mac, "%02x%02x%02x%02x%02x%02x", b_[at_], b_[at_ + 1], b_[at_ + 2], b_[at_ + 3],
                      b_[at_ + 4], b_[at_ + 5]);
        at_ += 6;
        r.mac = mac;
        le(2);
        if (left() < 4) throw Failure{Failure::tooShort};
        r.ipv4 = std::to_string(b_[at_]) + "." + std::to_string(b_[at_ + 1]) + "." + std::to_string(b_[at_ + 2]) + "." +
                 std::to_string(b_[at_ + 3]);
        at_ += 4;
        le(4);
        le(4);
        r.dhcp = le(1) != 0;
        le(2);
        le(1);
        r.system = text();
        r.group = text();
        r.name = text();
        r.stage = text();
        r.location = text();
        r.eventCount = static_cast<std::int64_t>(le(2));
        r.systemName = text();
        le(8);
        if (le(1)) {
            r.onMains = le(1) != 0;
            r.remainingOnBattery = static_cast<std::int64_t>(le(4));
        }
        r.batteryState = static_cast<std::int64_t>(le(2));
        r.buildVersion = text();
        if (left() > 0) r.overallStatus = static_cast<std::int64_t>(le(1));
        if (left() > 0) le(1);
        if (left() > 0) le(1);
        if (left() > 0) r.hostname = text();
        if (left() >= 32) {
            r.voltageLL = {f32(), f32(), f32()};
            r.currents = {f32(), f32(), f32(), f32()};
            r.frequency = f32();
        }
        if (left() >= 13) {
            r.powerFactor = f32();
            r.temperature = f32();
            r.batteryLevel = static_cast<std::int64_t>(le(4));
            r.mccb = static_cast<std::int64_t>(le(1));
        }
        if (left() >= 20) {
            if (left() < 24) throw Failure{Failure::tooShort};
            at_ += 24;
        }
        if (left() > 0) {
            r.xSystemType = text();
            text();
            text();
        }
        return r;
    }

    T::MonitoringData monitoring(int version) {
        T::MonitoringData d;
        d.time = now_;
        const auto channels = le(2);
        for (std::uint64_t i = 0; i < channels; ++i) {
            T::Channel c;
            c.number = static_cast<std::int64_t>(le(1));
            c.name = text();
            c.current = record(version);
            if (version >= 2) {
                c.relay = record(version);
                c.led = record(version);
                c.voltage = record(version);
                c.residualCurrent = record(version);
                c.powerFactor = record(version);
                c.breakerRemote = record(version);
            }
            c.ledFlags = static_cast<std::int64_t>(le(1));
            le(2);
            d.channels.push_back(c);
        }
        for (const char* key : {"MCCB", "EmergencyStop", "NeutralProtection", "X1RCD", "BatteryLevel",
                                "RemainingBattery", "Temperature"})
            d.breakers[key] = named(version);
        if (version >= 2) {
            d.sourceName = text();
            for (const char* key : {"SourceCapacity", "InputLeakage", "InputCapacity", "ConsideredUnderLoad",
                                    "InputL1LEDState", "InputL2LEDState", "InputL3LEDState", "InputNLEDState",
                                    "InputPELEDState"})
                d.inputs[key] = named(version);
        }
        for (const char* key : {"L1_Voltage", "L2_Voltage", "L3_Voltage", "L1_2_Voltage", "L2_3_Voltage",
                                "L3_1_Voltage", "L1_Current", "L2_Current", "L3_Current", "N_Current",
                                "Mains_Frequency", "Mains_PF"})
            d.inputs[key] = named(version);
        const auto modules = le(1);
        for (std::uint64_t i = 0; i < modules; ++i) {
            T::OutputModule m;
            m.name = text();
            m.number = static_cast<std::int64_t>(le(1));
            const auto connectors = le(1);
            for (std::uint64_t k = 0; k < connectors; ++k) {
                T::OutputModule::Connector c;
                c.name = text();
                c.number = static_cast<std::int64_t>(le(1));
                c.connectorName = text();
                c.markers = {text(), text(), text()};
                record(version);
                m.connectors.push_back(c);
            }
            d.modules.push_back(m);
        }
        return d;
    }

    const std::vector<std::uint8_t>& b_;
    qv::Clock::WallTime now_;
    std::size_t at_ = 0;
};

// "01 0a ff" and the like: whitespace between the bytes is ignored.
inline std::vector<std::uint8_t> hex(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace boardtest
