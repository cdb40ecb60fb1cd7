#pragma once
// The one-at-a-time gate of heavy energy computations: one job runs on a worker, at most 8 callers
// wait in order, a further caller is refused at once with EnergySeriesError(busy). The gate's
// state is used on the main queue; jobs run on the global worker pool and report back there.
//
//   qv::EnergyWork::run<Reply>([snapshot] { return build(snapshot); },
//                              [](std::optional<Reply> value, std::exception_ptr error) { ... });
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class EnergyWork {
public:
    EnergyWork() = delete;
    static constexpr std::size_t waitingLimit = 8;

    // A job gives nothing itself; run<T> wraps a typed job.
    using Job = std::function<void()>;
    using Finished = std::function<void(std::exception_ptr error)>;
    static void runJob(Job job, Finished finished);

    template <typename T>
    static void run(std::function<T()> job, std::function<void(std::optional<T>, std::exception_ptr)> done) {
        auto value = std::make_shared<std::optional<T>>();
        runJob([job = std::move(job), value] { *value = job(); },
               [value, done = std::move(done)](std::exception_ptr error) { done(std::move(*value), error); });
    }

    static bool running();
    static std::size_t waiting();

private:
    static void start(Job job, Finished finished);
    static void next();
};

}  // namespace qv
