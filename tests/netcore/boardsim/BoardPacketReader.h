#pragma once
// An independent reader of the board packets for the simulator's tests, written from the wire
// tables: little-endian numbers, zero-terminated texts, monitoring blocks with value types.
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvtest::board {

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    std::size_t position() const { return at_; }
    std::size_t remaining() const { return bytes_.size() - at_; }
    std::uint64_t u8() { return take(1); }
    std::uint64_t u16() { return take(2); }
    std::uint64_t u32() { return take(4); }
    std::uint64_t u64() { return take(8); }
    float f32() { return std::bit_cast<float>(static_cast<std::uint32_t>(take(4))); }
    std::string text() {
        std::string out;
        for (;;) {
            const auto c = u8();
            if (c == 0) return out;
            out.push_back(static_cast<char>(c));
        }
    }
    double typed(int type) {
        switch (type) {
            case 0: case 1: return static_cast<double>(u8());
            case 2: return f32();
            case 3: return static_cast<double>(u32());
            case 4: return static_cast<double>(static_cast<std::int32_t>(u32()));
            default: return std::bit_cast<double>(u64());
        }
    }

private:
    std::uint64_t take(int count) {
        if (remaining() < static_cast<std::size_t>(count)) throw std::runtime_error("packet too short");
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) value |= std::uint64_t(bytes_[at_ + i]) << (8 * i);
        at_ += count;
        return value;
    }
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

struct Block {
    bool enabled = false;
    int status = 0;
    int type = 0;
    std::vector<double> numbers;  // value, min, max (and inUse, hardMax, hardCrit from version 2)
    double value() const { return numbers.at(0); }
};

inline Block block(Reader& r, int version) {
    Block b;
    b.enabled = r.u8() != 0;
    b.status = static_cast<int>(r.u8());
    b.type = static_cast<int>(r.u8());
    for (int i = 0; i < (version >= 2 ? 6 : 3); ++i) b.numbers.push_back(r.typed(b.type));
    return b;
}

struct Announcement {
    int version = 0, type = -1;
    std::vector<std::uint8_t> mac;
    std::string ipv4, system, group, name, stage, location, systemName, buildVersion, hostname;
    bool onMains = true;
    std::uint64_t remaining = 0, overallStatus = 0, batteryLevel = 0, mccb = 0;
    std::vector<float> voltageLL, currents;
    std::size_t leftOver = 0;
};

inline Announcement announcement(const std::vector<std::uint8_t>& bytes) {
    Reader r(bytes);
    Announcement a;
    if (r.u8() != 1) throw std::runtime_error("protocol byte");
    a.version = static_cast<int>(r.u16());
    a.type = static_cast<int>(r.u8());
    for (int i = 0; i < 6; ++i) a.mac.push_back(static_cast<std::uint8_t>(r.u8()));
    r.u16();
    a.ipv4 = std::to_string(r.u8());
    for (int i = 0; i < 3; ++i) a.ipv4 += "." + std::to_string(r.u8());
    r.u32();
    r.u32();
    r.u8();
    r.u16();
    r.u8();
    a.system = r.text();
    a.group = r.text();
    a.name = r.text();
    a.stage = r.text();
    a.location = r.text();
    r.u16();
    a.systemName = r.text();
    r.u64();
    if (r.u8() != 0) {
        a.onMains = r.u8() != 0;
        a.remaining = r.u32();
    }
    r.u16();
    a.buildVersion = r.text();
    a.overallStatus = r.u8();
    r.u8();
    r.u8();
    a.hostname = r.text();
    for (int i = 0; i < 3; ++i) a.voltageLL.push_back(r.f32());
    for (int i = 0; i < 4; ++i) a.currents.push_back(r.f32());
    r.f32();
    r.f32();
    r.f32();
    a.batteryLevel = r.u32();
    a.mccb = r.u8();
    a.leftOver = r.remaining();
    return a;
}

struct Channel {
    int number = 0;
    std::string name;
    Block current, relay, voltage, residual;
    int ledFlags = 0;
};

struct Named {
    std::string name;
    Block block;
};

struct Module {
    std::string name;
    int number = 0;
    std::vector<std::string> connectors;  // the connector type names ("1-6", ...)
};

struct Answer {
    std::size_t prefixWidth = 0, prefix = 0;
    int version = 0, type = 0;
    std::uint32_t commandID = 0;
    std::vector<Channel> channels;
    std::vector<Named> breakers, generator, inputs;
    std::string sourceName;
    std::vector<Module> modules;
    std::size_t leftOver = 0;  // bytes after the final zero byte

    const Named& input(const std::string& name) const {
        for (const auto& n : inputs)
            if (n.name == name) return n;
        throw std::runtime_error("no input " + name);
    }
    const Named& breaker(const std::string& name) const {
        for (const auto& n : breakers)
            if (n.name == name) return n;
        throw std::runtime_error("no breaker " + name);
    }
};

// `prefixWidth` 2 for a version-1 answer, else 4.
inline Answer answer(const std::vector<std::uint8_t>& bytes, std::size_t prefixWidth) {
    Reader r(bytes);
    Answer a;
    a.prefixWidth = prefixWidth;
    a.prefix = prefixWidth == 2 ? r.u16() : r.u32();
    if (r.u8() != 1) throw std::runtime_error("protocol byte");
    a.version = static_cast<int>(r.u16());
    a.type = static_cast<int>(r.u8());
    a.commandID = static_cast<std::uint32_t>(r.u32());
    const auto count = r.u16();
    const int v = a.version;
    for (std::uint64_t i = 0; i < count; ++i) {
        Channel c;
        c.number = static_cast<int>(r.u8());
        c.name = r.text();
        c.current = block(r, v);
        if (v >= 2) {
            c.relay = block(r, v);
            block(r, v);  // LED
            c.voltage = block(r, v);
            c.residual = block(r, v);
            block(r, v);  // power factor
            block(r, v);  // remote breaker
        }
        c.ledFlags = static_cast<int>(r.u8());
        r.u8();
        r.u8();
        a.channels.push_back(std::move(c));
    }
    const auto named = [&](std::vector<Named>& into, int count) {
        for (int i = 0; i < count; ++i) {
            Named n;
            n.name = r.text();
            n.block = block(r, v);
            into.push_back(std::move(n));
        }
    };
    named(a.breakers, 7);
    if (v >= 2) {
        a.sourceName = r.text();
        named(a.generator, 9);
    }
    named(a.inputs, 12);
    const auto modules = r.u8();
    for (std::uint64_t m = 0; m < modules; ++m) {
        Module module;
        module.name = r.text();
        module.number = static_cast<int>(r.u8());
        const auto connectors = r.u8();
        for (std::uint64_t c = 0; c < connectors; ++c) {
            r.text();
            r.u8();
            module.connectors.push_back(r.text());
            r.text();
            r.text();
            r.text();
            block(r, v);
        }
        a.modules.push_back(std::move(module));
    }
    if (r.u8() != 0) throw std::runtime_error("final byte");
    a.leftOver = r.remaining();
    return a;
}

}  // namespace qvtest::board
