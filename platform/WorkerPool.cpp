#include "platform/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <pthread.h>

namespace qv {

namespace detail {

void reportBackgroundFailure(const char* where) {
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: Hintergrundarbeit mit Fehler beendet: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: Hintergrundarbeit mit unbekanntem Fehler beendet\n", where);
    }
}

}  // namespace detail

struct WorkerPool::Shared {
    std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> items;
    bool stopping = false;

    static void loop(const std::shared_ptr<Shared>& self) {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(self->mutex);
                self->wake.wait(lock, [&] { return self->stopping || !self->items.empty(); });
                if (self->stopping) return;
                work = std::move(self->items.front());
                self->items.pop_front();
            }
            try {
                work();
            } catch (...) {
                detail::reportBackgroundFailure(self->label.c_str());
            }
        }
    }
};

WorkerPool::WorkerPool(std::size_t threadCount, std::string label) : shared_(std::make_shared<Shared>()) {
    shared_->label = std::move(label);
    threadCount = std::max<std::size_t>(threadCount, 1);
    threads_.reserve(threadCount);
    for (std::size_t i = 0; i < threadCount; ++i) {
        threads_.emplace_back([shared = shared_] { Shared::loop(shared); });
        // Thread names are limited to 15 characters; they only help in debuggers.
        pthread_setname_np(threads_.back().native_handle(), shared_->label.substr(0, 15).c_str());
    }
}

WorkerPool::~WorkerPool() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        dropped.swap(shared_->items);
    }
    shared_->wake.notify_all();
    for (auto& thread : threads_) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();  // destroyed by its own work: this thread ends when that work returns
        else
            thread.join();
    }
}

void WorkerPool::async(std::function<void()> work) {
    // Notified under the lock, so the pool may be destroyed as soon as the work has run.
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return;
    shared_->items.push_back(std::move(work));
    shared_->wake.notify_one();
}

bool WorkerPool::isWorkerThread() const {
    const auto me = std::this_thread::get_id();
    return std::any_of(threads_.begin(), threads_.end(), [&](const std::thread& t) { return t.get_id() == me; });
}

WorkerPool& globalQueue() {
    // Never destroyed: work may still be running while the process exits, and waiting for it there
    // could hold up the exit.
    static auto* pool =
        new WorkerPool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4), "qv.global");
    return *pool;
}

}  // namespace qv
