// The board store polls every board once a second and the discovery hears every board's
// announcement once a second: a show with thirty large boards parses thirty 72-channel
// monitoring answers and thirty announcements each second.

#include "NetCore/powerboards/TovrelindaxProtocol.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Writer {
    std::vector<std::uint8_t> bytes;

    void u8(unsigned v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8((v >> (8 * i)) & 0xFF);
    }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void text(const std::string& t) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        u8(0);
    }
    // Enabled, normal, single-precision values, with the version-3 limits.
    void record(float value) {
        u8(1);
        u8(1);
        u8(2);
        for (float v : {value, 0.0f, 32.0f, value, 32.0f, 40.0f}) f32(v);
    }
    void named(const std::string& label, float value) {
        text(label);
        record(value);
    }
};

std::vector<std::uint8_t> monitoringAnswer(int channels) {
    Writer w;
    w.u8(1), w.u16(3), w.u8(7), w.u32(42);
    w.u16(static_cast<unsigned>(channels));
    for (int c = 1; c <= channels; ++c) {
        w.u8(static_cast<unsigned>(c));
        w.text("Kanal " + std::to_string(c));
        for (int r = 0; r < 7; ++r) w.record(static_cast<float>(c % 16));
        w.u8(0), w.u16(0);
    }
    for (int i = 0; i < 7; ++i) w.named("Schalter", 1);
    w.text("Aggregat 1");
    for (int i = 0; i < 9; ++i) w.named("Einspeisung", 63);
    for (int i = 0; i < 12; ++i) w.named("Netz", 230);
    w.u8(6);
    for (int m = 0; m < 6; ++m) {
        w.text("Modul " + std::to_string(m + 1));
        w.u8(static_cast<unsigned>(m + 1));
        w.u8(12);
        for (int k = 0; k < 12; ++k) {
            w.text("X" + std::to_string(k + 1));
            w.u8(static_cast<unsigned>(k + 1));
            w.text("Schuko");
            w.text("A"), w.text("B"), w.text("");
            w.record(0);
        }
    }
    return w.bytes;
}

std::vector<std::uint8_t> announcement() {
    Writer w;
    w.u8(1), w.u16(3), w.u8(0);
    for (unsigned b : {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}) w.u8(b);
    w.u16(0);
    for (int i = 0; i < 12; ++i) w.u8(i == 0 ? 10 : 0);
    w.u8(1), w.u16(0), w.u8(0);
    for (const char* t : {"Halle", "Licht", "Verteiler 7", "Bühne 1", "FOH"}) w.text(t);
    w.u16(12);
    w.text("Tovrelindax 125A");
    w.u32(1'700'000'000), w.u32(0);
    w.u8(0);
    w.u16(0xFFFF);
    w.text("4.2.1");
    w.u8(0), w.u8(0), w.u8(0);
    w.text("verteiler-7");
    for (int i = 0; i < 3; ++i) w.f32(400);
    for (int i = 0; i < 4; ++i) w.f32(31.5f);
    w.f32(50);
    w.f32(0.93f), w.f32(34), w.u32(100), w.u8(1);
    for (int i = 0; i < 24; ++i) w.u8(0);
    w.text("TN-S"), w.text(""), w.text("");
    return w.bytes;
}

void TovrelindaxParseMonitoring72(benchmark::State& state) {
    const auto packet = monitoringAnswer(72);
    for (auto _ : state) {
        auto result = qv::Tovrelindax::parse(packet, "fe80::1");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packet.size()));
    state.SetLabel(std::to_string(packet.size()) + "-Byte-Antwort, 72 Kanäle");
}
BENCHMARK(TovrelindaxParseMonitoring72);

void TovrelindaxParseAnnouncement(benchmark::State& state) {
    const auto packet = announcement();
    for (auto _ : state) {
        auto result = qv::Tovrelindax::parse(packet, "fe80::1");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(std::to_string(packet.size()) + "-Byte-Ankündigung");
}
BENCHMARK(TovrelindaxParseAnnouncement);

}  // namespace
