#include "NetCore/net/ReadSource.h"

#include "platform/SerialQueue.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <sys/epoll.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace qv {

namespace {

// The one epoll thread of the process. It only hands readiness on to the sources' queues, so it
// never runs user code. It lives until the process ends (never destroyed, so no exit-time order).
class ReadinessLoop {
public:
    static ReadinessLoop& shared() {
        static ReadinessLoop* loop = new ReadinessLoop();
        return *loop;
    }

    std::uint64_t add(const std::shared_ptr<ReadSource::State>& state);
    void forget(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        sources_.erase(id);
    }
    int epollFd() const { return epollFd_; }

private:
    ReadinessLoop() : epollFd_(::epoll_create1(EPOLL_CLOEXEC)) {
        std::thread([this] { run(); }).detach();
    }
    void run();

    int epollFd_;
    std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::weak_ptr<ReadSource::State>> sources_;
    std::uint64_t nextId_ = 1;
};

}  // namespace

struct ReadSource::State : ReadSource::Tap, std::enable_shared_from_this<ReadSource::State> {
    State(int fd, std::weak_ptr<SerialQueue> queue, Handler handler)
        : fd(fd), queue(std::move(queue)), handler(std::move(handler)) {}

    bool withDescriptor(const std::function<void(int)>& use) override {
        std::lock_guard lock(mutex);
        if (isCancelled) return false;
        use(fd);
        return true;
    }
    bool cancelled() const override {
        std::lock_guard lock(mutex);
        return isCancelled;
    }

    // On the epoll thread: the descriptor became readable.
    void fire() {
        auto target = queue.lock();
        if (!target) return;
        target->async([self = shared_from_this()] { self->runHandler(); });
    }

    void runHandler() {
        if (cancelled()) return;
        // Readiness is watched again even when the handler throws (the queue reports that).
        struct Rearm {
            State& state;
            ~Rearm() { state.rearm(); }
        } rearmAfterwards{*this};
        handler(*this);
    }

    void rearm() {
        std::lock_guard lock(mutex);
        if (isCancelled) return;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLONESHOT;
        event.data.u64 = id;
        ::epoll_ctl(ReadinessLoop::shared().epollFd(), EPOLL_CTL_MOD, fd, &event);
    }

    void cancel() {
        {
            std::lock_guard lock(mutex);
            if (isCancelled) return;
            isCancelled = true;
            ::epoll_ctl(ReadinessLoop::shared().epollFd(), EPOLL_CTL_DEL, fd, nullptr);
        }
        ReadinessLoop::shared().forget(id);
    }

    const int fd;
    std::uint64_t id = 0;
    const std::weak_ptr<SerialQueue> queue;
    const Handler handler;  // kept until the state goes, since a cancel may come from inside it
    mutable std::mutex mutex;
    bool isCancelled = false;
};

namespace {

std::uint64_t ReadinessLoop::add(const std::shared_ptr<ReadSource::State>& state) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextId_++;
    sources_[id] = state;
    state->id = id;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = id;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, state->fd, &event);
    return id;
}

void ReadinessLoop::run() {
    epoll_event events[64];
    for (;;) {
        const int count = ::epoll_wait(epollFd_, events, 64, 1000);
        if (count < 0 && errno != EINTR) {
            // Only a broken epoll descriptor gets here; do not spin on it.
            ::usleep(100000);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            std::shared_ptr<ReadSource::State> state;
            {
                std::lock_guard lock(mutex_);
                const auto found = sources_.find(events[i].data.u64);
                if (found != sources_.end()) state = found->second.lock();
            }
            if (state) state->fire();
        }
    }
}

}  // namespace

ReadSource::ReadSource(int fd, const std::shared_ptr<SerialQueue>& queue, Handler handler)
    : state_(std::make_shared<State>(fd, queue, std::move(handler))) {
    ReadinessLoop::shared().add(state_);
}

ReadSource::~ReadSource() { cancel(); }

void ReadSource::cancel() { state_->cancel(); }

}  // namespace qv
