// The packets of the board simulator, written in the boards' own formats.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "NetCore/simulators/powerboards/TovrelindaxSimWriter.h"
#include "NetCore/simulators/powerboards/TovrelindaxSimulator.h"

namespace qv {
namespace {

using tovrelindaxsim::Writer;

// One monitored quantity: enabled, status, value type, value/min/max and, from version 2,
// inUse/hardMax/hardCrit.
void block(Writer& w, int version, bool enabled, int status, int type, std::array<double, 3> values,
           std::array<double, 3> extended) {
    w.u8(enabled ? 1 : 0);
    w.u8(static_cast<std::uint64_t>(status));
    w.u8(static_cast<std::uint64_t>(type));
    for (double value : values) w.typed(type, value);
    if (version >= 2)
        for (double value : extended) w.typed(type, value);
}

int hazerChannel(int channels) { return channels > 26 ? 27 : 6; }
int wallChannel(int channels) { return channels >= 40 ? 40 : 10; }

std::string channelName(int i, int channels) {
    if (i == 1) return "Spot SL 1";
    if (i == 2) return "Spot SL 2";
    if (i == 13) return "Blinder Truss";
    if (i == hazerChannel(channels)) return "Hazer";
    if (i == wallChannel(channels)) return "LED Wall 1";
    return "Kanal " + std::to_string(i);
}

void writeChannel(Writer& w, const TovrelindaxSimulator::Unit& unit, int i, double t) {
    const auto& f = unit.faults;
    const int v = unit.udpVersion;
    const int n = unit.channels;
    int s = 1;
    double g = i % 9 == 0 ? 0.0 : std::fmax(0.0, 3.0 + 4.0 * std::sin(t / 6.0 + i));
    double m = 0;
    int r = 1;
    const auto switchOff = [&] {
        s = 2;
        g = 0;
        m = 0.5;
        r = 0;
    };
    if (f.emergencyStop)
        switchOff();
    else if (f.tripped && i == hazerChannel(n))
        switchOff();
    if (f.overload && !f.emergencyStop && i == 13) {
        s = 3;
        g = 17.4 + 0.3 * std::sin(t);
        m = 0;
        r = 1;
    }
    const double e = f.emergencyStop ? 0.0 : 230.0 + std::sin(t + i);
    const double residual = f.residual && i == wallChannel(n) ? 0.021 + 0.002 * std::sin(t) : 0.004 + 0.001 * (i % 5);
    const int q = residual > 0.015 ? 3 : 1;

    w.u8(static_cast<std::uint64_t>(i));
    w.text(channelName(i, n));
    block(w, v, true, s, 2, {g, m, 16.0}, {g * 0.8, 19.2, 24.0});
    if (v >= 2) {
        block(w, v, true, 1, 1, {double(r), 0, 1}, {double(r), 1, 1});
        block(w, v, false, 0, 1, {1, 0, 255}, {1, 255, 255});
        block(w, v, true, 1, 2, {e, 207.0, 253.0}, {e * 0.8, 303.6, 379.5});
        block(w, v, true, q, 2, {residual, 0, 0.015}, {residual * 0.8, 0.018, 0.0225});
        block(w, v, true, 1, 2, {0.95, -1.0, 1.0}, {0.76, 1.2, 1.5});
        block(w, v, true, 1, 1, {double(r), 0, 1}, {double(r), 1, 1});
    }
    w.u8(i == 2 ? 1 : 0);
    w.u8(0);
    w.u8(0);
}

void writeBreakers(Writer& w, const TovrelindaxSimulator::Unit& unit) {
    const auto& f = unit.faults;
    struct Entry {
        const char* name;
        int status, type;
        double value;
    };
    const Entry entries[] = {
        {"MCCB", 1, 1, 1},
        {"Emergency Stop", f.emergencyStop ? 3 : 1, 1, f.emergencyStop ? 1.0 : 0.0},
        {"Neutral Protection", 1, 1, 0},
        {"X1 RCD", 1, 1, 0},
        {"Battery Level", 1, 1, f.onBattery ? 71.0 : 98.0},
        {"Remaining Battery", 1, 3, f.onBattery ? 1800.0 : 0.0},
        {"Temperature", 1, 2, 34.5},
    };
    for (const auto& entry : entries) {
        w.text(entry.name);
        if (entry.type == 2)
            block(w, unit.udpVersion, true, entry.status, 2, {entry.value, 0, 60}, {entry.value * 0.8, 72, 90});
        else
            block(w, unit.udpVersion, true, entry.status, entry.type, {entry.value, 0, 100}, {entry.value, 100, 100});
    }
}

void writeGenerator(Writer& w, const TovrelindaxSimulator::Unit& unit) {
    w.text("Generator 1");
    const std::pair<const char*, double> entries[] = {
        {"Source Capacity", 400}, {"Input Leakage", 0.012}, {"Input Capacity", 400}, {"Considered under load", 1},
        {"L1 LED", 1},          {"L2 LED", 1},            {"L3 LED", 1},          {"N LED", 1},
        {"PE LED", 1},
    };
    for (const auto& [name, value] : entries) {
        w.text(name);
        block(w, unit.udpVersion, true, 1, 2, {value, 0, 1000.0}, {value * 0.8, 1200.0, 1500.0});
    }
}

void writeInputs(Writer& w, const TovrelindaxSimulator::Unit& unit, double t) {
    const auto v = TovrelindaxSimulator::inputVoltages(unit, t);
    const auto i = TovrelindaxSimulator::inputCurrents(unit, t);
    struct Entry {
        const char* name;
        double value, min, max;
    };
    const Entry entries[] = {
        {"L1 Voltage", v[0], 207, 253},
        {"L2 Voltage", v[1], 207, 253},
        {"L3 Voltage", v[2], 207, 253},
        {"L1-L2", (v[0] + v[1]) * 0.866, 360, 440},
        {"L2-L3", (v[1] + v[2]) * 0.866, 360, 440},
        {"L3-L1", (v[2] + v[0]) * 0.866, 360, 440},
        {"L1 Current", i[0], 0, 400},
        {"L2 Current", i[1], 0, 400},
        {"L3 Current", i[2], 0, 400},
        {"N Current", i[3], 0, 400},
        {"Frequency", 50.01 + 0.02 * std::sin(t / 13.0), 49.5, 50.5},
        {"Power Factor", 0.93, -1, 1},
    };
    for (const auto& e : entries) {
        const int status = e.value < e.min ? 2 : e.value > e.max ? 3 : 1;
        w.text(e.name);
        block(w, unit.udpVersion, true, status, 2, {e.value, e.min, e.max}, {e.value * 0.8, e.max * 1.2, e.max * 1.5});
    }
}

void writeModules(Writer& w, const TovrelindaxSimulator::Unit& unit) {
    const int modules = unit.channels >= 24 ? unit.channels / 24 : 1;
    w.u8(static_cast<std::uint64_t>(modules));
    for (int m = 1; m <= modules; ++m) {
        w.text("Modul " + std::to_string(m));
        w.u8(static_cast<std::uint64_t>(m));
        w.u8(4);
        for (int c = 1; c <= 4; ++c) {
            const int a = (m - 1) * 24 + (c - 1) * 6 + 1;
            w.text("Socapex " + std::to_string(c));
            w.u8(static_cast<std::uint64_t>(c));
            w.text(std::to_string(a) + "-" + std::to_string(a + 5));
            w.text("");
            w.text("");
            w.text("");
            block(w, unit.udpVersion, false, 0, 2, {0, 0, 0}, {0, 0, 0});
        }
    }
}

}  // namespace

std::array<double, 3> TovrelindaxSimulator::inputVoltages(const Unit& unit, double t) {
    return {231.2 + std::sin(t / 9.0),
            unit.faults.undervoltage ? 196.4 + std::sin(t) : 229.9 + std::sin(t / 8.0),
            232.4 + std::sin(t / 10.0)};
}

std::array<double, 4> TovrelindaxSimulator::inputCurrents(const Unit& unit, double t) {
    const double k = unit.channels / 72.0;
    std::array<double, 4> currents{k * (42 + 6 * std::sin(t / 5)), k * (37.5 + 4 * std::sin(t / 7)),
                                   k * (51.2 + 5 * std::sin(t / 3)), k * (8.1 + 2 * std::sin(t / 4))};
    if (unit.faults.overload) currents[0] += 14.4;
    return currents;
}

std::vector<std::uint8_t> TovrelindaxSimulator::pingPacket(const Unit& unit, std::uint64_t unixSeconds, double t) {
    const auto& f = unit.faults;
    Writer w;
    w.u8(1);
    w.u16(static_cast<std::uint64_t>(unit.udpVersion));
    w.u8(0);
    for (auto byte : unit.mac) w.u8(byte);
    w.u16(0);
    for (int byte : {127, 0, 0, 1, 0, 0, 0, 0, 255, 0, 0, 0}) w.u8(static_cast<std::uint64_t>(byte));
    w.u8(0);   // no DHCP
    w.u16(0);
    w.u8(0);
    w.text("Simulator");
    w.text("Licht");
    w.text(unit.name);
    w.text("Mainstage");
    w.text(unit.location);
    w.u16(0);  // events
    w.text("Tovrelindax");
    w.u64(unixSeconds);
    w.u8(1);  // battery block follows
    w.u8(f.onBattery ? 0 : 1);
    w.u32(f.onBattery ? 1800 : 0);
    w.u16(100);
    w.text(unit.model + " sim");
    w.u8(f.emergencyStop ? 2 : 1);
    w.u8(0);
    w.u8(0);
    w.text("kelvrack" + unit.id().substr(6));
    const auto v = inputVoltages(unit, t);
    w.f32((v[0] + v[1]) * 0.866);
    w.f32((v[1] + v[2]) * 0.866);
    w.f32((v[2] + v[0]) * 0.866);
    for (double current : inputCurrents(unit, t)) w.f32(current);
    w.f32(50.01);
    w.f32(0.93);
    w.f32(34.5);
    w.u32(f.onBattery ? 71 : 98);
    w.u8(f.emergencyStop ? 0 : 1);
    return std::move(w.bytes);
}

std::vector<std::uint8_t> TovrelindaxSimulator::monitoringPacket(const Unit& unit, std::uint32_t commandID, double t) {
    // Channel numbers are one byte on the wire; more would repeat numbers and could overflow the
    // short length prefix of version 1.
    const int channels = std::clamp(unit.channels, 1, 255);
    Writer body;
    body.u8(1);
    body.u16(static_cast<std::uint64_t>(unit.udpVersion));
    body.u8(7);
    body.u32(commandID);
    body.u16(static_cast<std::uint64_t>(channels));
    for (int i = 1; i <= channels; ++i) writeChannel(body, unit, i, t);
    writeBreakers(body, unit);
    if (unit.udpVersion >= 2) writeGenerator(body, unit);
    writeInputs(body, unit, t);
    writeModules(body, unit);
    body.u8(0);

    Writer packet;
    if (unit.udpVersion == 1)
        packet.u16(body.bytes.size() + 2);
    else
        packet.u32(body.bytes.size() + 4);
    packet.bytes.insert(packet.bytes.end(), body.bytes.begin(), body.bytes.end());
    return std::move(packet.bytes);
}

}  // namespace qv
