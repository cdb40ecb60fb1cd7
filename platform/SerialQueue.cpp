#include "platform/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <pthread.h>

#include "platform/WorkerPool.h"

namespace qv {

struct SerialQueue::Shared {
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
                if (self->items.empty()) return;  // stopping and drained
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

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), shared_(std::make_shared<Shared>()) {
    shared_->label = label_;
    thread_ = std::thread([shared = shared_] { Shared::loop(shared); });
    // Thread names are limited to 15 characters; they only help in debuggers.
    pthread_setname_np(thread_.native_handle(), label_.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();  // destroyed by its own work: the thread drains the rest and ends by itself
    else
        thread_.join();
}

void SerialQueue::async(std::function<void()> work) {
    // Notified under the lock, so the queue may be destroyed as soon as the work has run.
    std::lock_guard lock(shared_->mutex);
    shared_->items.push_back(std::move(work));
    shared_->wake.notify_one();
}

void SerialQueue::sync(const std::function<void()>& work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    async([&] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

}  // namespace qv
