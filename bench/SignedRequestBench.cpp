// Signed requests: making the headers of one request, verifying it with the server's guard, and
// the guard's check while it remembers 100,000 nonces (its store file synced on every accept).
#include "core/identity/Ed25519.h"
#include "core/identity/QVRequestGuard.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kBenchBody = R"({"name":"licht","wert":true})";
const std::string kBenchPath = "/api/v2/action?name=licht";

std::vector<qv::QVSignedRequest::Headers> signedRequests(const qv::TrustBytes& key, std::size_t count) {
    std::vector<qv::QVSignedRequest::Headers> requests;
    requests.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        requests.push_back(*qv::QVSignedRequest::headers("POST", kBenchPath, qv::textBytes(kBenchBody), "token", key,
                                                         qv::clock().now()));
    for (auto& headers : requests) headers["authorization"] = "Bearer token";
    return requests;
}

fs::path benchStoreFolder() {
    const fs::path shm = "/dev/shm";
    return (fs::is_directory(shm) ? shm : fs::temp_directory_path()) / ("qv-bench-nonces-" + std::to_string(::getpid()));
}

}  // namespace

static void BM_SignRequest(benchmark::State& state) {
    const auto key = qv::Ed25519::newPrivateKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::QVSignedRequest::headers("POST", kBenchPath, qv::textBytes(kBenchBody), "token", key,
                                                              qv::clock().now()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignRequest);

static void BM_VerifyRequest(benchmark::State& state) {
    const auto requests = signedRequests(qv::Ed25519::newPrivateKey(), 20'000);
    qv::QVRequestGuard guard(1'000'000);
    std::size_t next = 0;
    for (auto _ : state) {
        auto reason = guard.check({"POST", kBenchPath, requests[next++ % requests.size()], qv::textBytes(kBenchBody), "bench"});
        benchmark::DoNotOptimize(reason);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyRequest)->Iterations(20'000);

static void BM_GuardCheckWith100kStoredNonces(benchmark::State& state) {
    const auto folder = benchStoreFolder();
    fs::create_directories(folder);
    {
        std::ofstream store(folder / "nonces");
        const long long expires = std::chrono::duration_cast<std::chrono::seconds>(qv::clock().now().time_since_epoch()).count() + 600;
        for (int i = 0; i < 100'000; ++i)
            store << qv::hexText(qv::secureRandomBytes(16)) << ' ' << expires << ' ' << qv::hexText(qv::secureRandomBytes(16))
                  << '\n';
    }
    const auto requests = signedRequests(qv::Ed25519::newPrivateKey(), 5'000);
    qv::QVRequestGuard guard(1'000'000, folder / "nonces");
    std::size_t next = 0;
    for (auto _ : state) {
        auto reason = guard.check({"POST", kBenchPath, requests[next++ % requests.size()], qv::textBytes(kBenchBody), "bench"});
        benchmark::DoNotOptimize(reason);
    }
    state.counters["nonces"] = static_cast<double>(guard.rememberedNonces());
    state.SetItemsProcessed(state.iterations());
    fs::remove_all(folder);
}
BENCHMARK(BM_GuardCheckWith100kStoredNonces)->Iterations(5'000);
