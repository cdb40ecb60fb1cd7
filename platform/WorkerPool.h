#pragma once
// A pool of a few threads for independent work items that may take long (hashing, big files,
// external programs). Results go back to the main queue; models are never touched from here.
//
//   qv::runInBackground([path] { return loadHistory(path); },          // on a worker thread
//                       [this](History h) { apply(std::move(h)); });  // then on the main queue
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/MainQueue.h"

namespace qv {

class WorkerPool {
public:
    WorkerPool(std::size_t threadCount, std::string label);
    // Work that has not started yet is dropped; work that is running is waited for.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `work` on one of the pool's threads, in no particular order relative to other work.
    // An exception that escapes `work` is written to stderr; the pool goes on.
    void async(std::function<void()> work);
    std::size_t threadCount() const { return threads_.size(); }
    bool isWorkerThread() const;  // true on one of this pool's threads

private:
    struct Shared;  // what the threads use, kept alive by them even if the pool is destroyed by its own work
    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
};

// The process-wide pool (between 2 and 4 threads, after the number of processors).
WorkerPool& globalQueue();

// Runs `work()` on the global pool, then `completion(result)` (or `completion()` when `work`
// returns nothing) on `queue`. Work that can fail should return its failure inside its result:
// when `work` throws anyway, the exception is written to stderr and `completion` is not called.
// Nor is it when `queue` is gone by the time `work` ends (the program is ending).
template <class Work, class Completion>
void runInBackground(Work work, Completion completion, MainQueue& queue = mainQueue());

// ---- implementation ----

namespace detail {
void reportBackgroundFailure(const char* where);  // call from inside a catch block
}

template <class Work, class Completion>
void runInBackground(Work work, Completion completion, MainQueue& queue) {
    // std::function needs copyable targets; the shared jobs let move-only work and results through.
    struct Job {
        Work work;
        Completion completion;
    };
    auto job = std::make_shared<Job>(Job{std::move(work), std::move(completion)});
    globalQueue().async([job, &queue] {
        using Result = std::invoke_result_t<Work&>;
        try {
            if constexpr (std::is_void_v<Result>) {
                job->work();
                postIfAlive(queue, [job] { job->completion(); });
            } else {
                auto result = std::make_shared<Result>(job->work());
                postIfAlive(queue, [job, result] { job->completion(std::move(*result)); });
            }
        } catch (...) {
            detail::reportBackgroundFailure("runInBackground");
        }
    });
}

}  // namespace qv
