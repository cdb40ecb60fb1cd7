#pragma once
// A file-system question with a time-out: a hung network mount blocks stat(), access() and
// statvfs() for minutes, and the archive must go on (and report "unknown") meanwhile. The question
// runs on a thread of its own; when it does not answer in time the caller gets no answer and the
// thread is left to finish on its own. While four such threads still hang, no new one starts.
//
//   auto usage = qv::timedFileCheck<Usage>([path] { return query(path); }, std::chrono::seconds(3));
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace qv {

inline std::atomic<int>& timedFileChecksHanging() {
    static std::atomic<int> count{0};
    return count;
}

template <typename T>
std::optional<T> timedFileCheck(std::function<std::optional<T>()> question, std::chrono::nanoseconds timeout) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<T> answer;
    };
    if (timedFileChecksHanging().load() >= 4) return std::nullopt;
    auto shared = std::make_shared<Shared>();
    ++timedFileChecksHanging();
    std::thread([shared, question = std::move(question)] {
        auto answer = question();
        {
            std::lock_guard lock(shared->mutex);
            shared->answer = std::move(answer);
            shared->finished = true;
        }
        --timedFileChecksHanging();
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->done.wait_for(lock, timeout, [&] { return shared->finished; })) return std::nullopt;
    return shared->answer;
}

}  // namespace qv
