#include "NetCore/simulators/lighting/SimulatorLoop.h"

#include "NetCore/net/NetError.h"
#include "core/net/SocketErrorText.h"
#include "platform/Clock.h"
#include "platform/SerialQueue.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qv {

struct SimulatorLoop::State {
    State(std::string label, std::chrono::milliseconds every) : queue(std::move(label)), interval(every) {}

    // Start and stop come from the controlling thread; this keeps two of them from interleaving.
    std::mutex controlMutex;

    // The socket guard: held by every tick while it sends and by stop while it says farewell and
    // closes, so a tick either finishes before the close or sees the socket gone.
    std::mutex socketMutex;
    int fd = -1;
    std::uint64_t run = 0;  // counts starts; a tick belongs to the run that posted it
    Tick tick;
    std::atomic<bool> running{false};

    // The timer: a thread that only watches the time and posts ticks onto the queue.
    std::mutex timerMutex;
    std::condition_variable timerWake;
    bool cancelled = false;
    std::thread timer;
    std::atomic<bool> tickQueued{false};  // a late queue gets one tick, not a pile of them

    SerialQueue queue;
    const std::chrono::milliseconds interval;

    static void sendTo(int fd, std::span<const std::uint8_t> datagram, std::uint16_t port) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Never waits: a datagram that finds the send buffer full is lost like any other.
        (void)::sendto(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                       reinterpret_cast<const sockaddr*>(&target), sizeof target);
    }

    static void performTick(const std::weak_ptr<State>& weak, std::uint64_t run) {
        const auto self = weak.lock();
        if (!self) return;
        self->tickQueued = false;
        std::lock_guard lock(self->socketMutex);
        if (self->fd < 0 || self->run != run || !self->tick) return;
        const int fd = self->fd;
        self->tick([fd](std::span<const std::uint8_t> datagram, std::uint16_t port) { sendTo(fd, datagram, port); });
    }

    void timerLoop(const std::weak_ptr<State>& weak, std::uint64_t forRun) {
        auto due = clock().monotonicNow();  // the first tick at once
        std::unique_lock lock(timerMutex);
        while (!cancelled) {
            const auto now = clock().monotonicNow();
            if (now >= due) {
                if (!tickQueued.exchange(true)) queue.async([weak, forRun] { performTick(weak, forRun); });
                due += interval;
                if (due <= now) due = now + interval;  // missed ticks are not made up
                continue;
            }
            // Real waiting, at most one interval at a time, so that a clock that is moved by hand
            // is noticed as well.
            const auto wait = std::min<Clock::Duration>(due - now, interval);
            timerWake.wait_for(lock, wait, [&] { return cancelled; });
        }
    }

    void stopTimer() {
        {
            std::lock_guard lock(timerMutex);
            cancelled = true;
        }
        timerWake.notify_all();
        if (timer.joinable()) timer.join();
    }
};

SimulatorLoop::SimulatorLoop(std::string queueLabel, std::chrono::milliseconds interval)
    : state_(std::make_shared<State>(std::move(queueLabel), interval)) {}

SimulatorLoop::~SimulatorLoop() { stop(); }

bool SimulatorLoop::isRunning() const { return state_->running.load(); }

void SimulatorLoop::start(Tick tick) {
    State& s = *state_;
    std::lock_guard control(s.controlMutex);
    std::uint64_t run = 0;
    {
        std::lock_guard lock(s.socketMutex);
        if (s.fd >= 0) return;
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw NetError::socket(socketErrorText(errno));
        s.fd = fd;
        run = ++s.run;
        s.tick = std::move(tick);
        s.running = true;
    }
    {
        std::lock_guard lock(s.timerMutex);
        s.cancelled = false;
    }
    s.tickQueued = false;  // a tick left queued by the previous run is skipped and must not hold up this one
    s.timer = std::thread([weak = std::weak_ptr<State>(state_), raw = state_.get(), run] { raw->timerLoop(weak, run); });
}

void SimulatorLoop::stop(const Tick& farewell) {
    State& s = *state_;
    std::lock_guard control(s.controlMutex);
    s.stopTimer();
    std::lock_guard lock(s.socketMutex);
    if (s.fd >= 0) {
        const int fd = s.fd;
        if (farewell)
            farewell([fd](std::span<const std::uint8_t> datagram, std::uint16_t port) { State::sendTo(fd, datagram, port); });
        ::close(fd);
    }
    s.fd = -1;
    s.tick = nullptr;
    s.running = false;
}

}  // namespace qv
