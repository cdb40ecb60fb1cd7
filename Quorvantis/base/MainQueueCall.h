#pragma once
// Runs a function on the main queue and waits for its result, from a worker thread (a request of
// the web server). Called on the main queue itself it runs at once. The wait is bounded: when the
// main queue does not answer within the limit (it is stopping), the result is none.
//
//   auto count = onMainQueue([&] { return web.requestCount(); });
#include "platform/MainQueue.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace qv {

template <typename Function>
auto onMainQueue(Function function, std::chrono::seconds limit = std::chrono::seconds(30))
    -> std::optional<decltype(function())> {
    using Result = decltype(function());
    if (mainQueue().isCurrent()) return function();
    auto promise = std::make_shared<std::promise<Result>>();
    auto future = promise->get_future();
    mainQueue().post([promise, function]() mutable {
        try {
            promise->set_value(function());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    if (future.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return future.get();
}

}  // namespace qv
