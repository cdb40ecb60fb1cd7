// The UDP receive path: datagrams over loopback through UDPSocket's readiness source, drain and
// handler call on the socket's queue.
#include "NetCore/net/UDPSocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

static void BM_UdpReceiveBurst(benchmark::State& state) {
    const auto burst = static_cast<std::size_t>(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(1));
    qv::UDPSocket receiver(0, "bench", "127.0.0.1");
    std::mutex mutex;
    std::condition_variable arrived;
    std::size_t received = 0;
    receiver.start([&](const qv::UDPPacket& packet) {
        benchmark::DoNotOptimize(packet.data.data());
        std::lock_guard lock(mutex);
        if (++received % burst == 0) arrived.notify_one();
    });

    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(receiver.port());
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(sender, reinterpret_cast<sockaddr*>(&target), sizeof target);
    const std::vector<std::uint8_t> payload(size, 0x41);

    std::size_t expected = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < burst; ++i) ::send(sender, payload.data(), payload.size(), 0);
        expected += burst;
        std::unique_lock lock(mutex);
        if (!arrived.wait_for(lock, std::chrono::seconds(2), [&] { return received >= expected; })) {
            state.SkipWithError("Datagramme verloren");
            break;
        }
    }
    ::close(sender);
    receiver.close();
    state.SetItemsProcessed(static_cast<std::int64_t>(expected));
    state.SetBytesProcessed(static_cast<std::int64_t>(expected * size));
}
BENCHMARK(BM_UdpReceiveBurst)->Args({1, 530})->Args({64, 530})->Args({64, 2048})->UseRealTime();
