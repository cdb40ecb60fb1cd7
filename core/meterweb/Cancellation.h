#pragma once
// Cooperative cancellation of a long fetch: the caller keeps a token and cancels it from any
// thread; the fetch checks it between steps and aborts a running request.
#include <atomic>
#include <stdexcept>

namespace qv {

class CancellationToken {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

// Thrown by an operation that was cancelled; callers normally drop it silently.
class CancellationError : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("Abgebrochen") {}
};

}  // namespace qv
