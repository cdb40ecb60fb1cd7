// NTP codec: parsing packets seen by packet capture, and building our server's answers.
#include "NetCore/protocols/NTP.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

std::vector<std::uint8_t> serverAnswer(std::uint8_t stratum) {
    std::vector<std::uint8_t> request(48, 0);
    request[0] = 0x23;
    const auto now = std::chrono::system_clock::now();
    const auto stamp = qv::NTP::bytes(now);
    std::copy(stamp.begin(), stamp.end(), request.begin() + 40);
    const auto answer = qv::NTP::reply(request, now, now, stratum);
    return {answer->begin(), answer->end()};
}

}  // namespace

static void BM_NtpParse(benchmark::State& state) {
    const auto packet = serverAnswer(static_cast<std::uint8_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(qv::NTP::parse(packet));
}
BENCHMARK(BM_NtpParse)->Arg(1)->Arg(3);  // reference clock code, dotted reference address

static void BM_NtpParseRejectsShort(benchmark::State& state) {
    const std::vector<std::uint8_t> packet(47, 0x24);
    for (auto _ : state) benchmark::DoNotOptimize(qv::NTP::parse(packet));
}
BENCHMARK(BM_NtpParseRejectsShort);

static void BM_NtpReply(benchmark::State& state) {
    std::vector<std::uint8_t> request(48, 0);
    request[0] = 0x23;
    const auto now = std::chrono::system_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(qv::NTP::reply(request, now, now, 3));
}
BENCHMARK(BM_NtpReply);
