#pragma once
// Collects what a TelnetReader reports (on its own queue) for a test thread to wait on.
#include "NetCore/telnet/TelnetReader.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace qv {

// Readable states in test failure messages.
inline void PrintTo(const TelnetReader::State& state, std::ostream* out) {
    static const char* const names[] = {"idle", "connecting", "connected", "waiting"};
    *out << names[static_cast<int>(state.kind)];
    if (state.kind == TelnetReader::State::Kind::waiting) *out << "(\"" << state.reason << "\")";
}

}  // namespace qv

namespace qv::test {

class ReaderRecorder {
public:
    using State = TelnetReader::State;

    TelnetReader::LineHandler lineHandler() {
        return [this](const std::string& text, Clock::WallTime at) {
            std::lock_guard lock(mutex_);
            lines_.push_back(text);
            times_.push_back(at);
            changed_.notify_all();
        };
    }
    TelnetReader::StateHandler stateHandler() {
        return [this](const State& state) {
            std::lock_guard lock(mutex_);
            states_.push_back(state);
            changed_.notify_all();
        };
    }

    // Waits (at most a few seconds) until at least `count` lines / states came in.
    bool waitForLines(std::size_t count) { return waitFor([&] { return lines_.size() >= count; }); }
    bool waitForStates(std::size_t count) { return waitFor([&] { return states_.size() >= count; }); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<Clock::WallTime> times() const {
        std::lock_guard lock(mutex_);
        return times_;
    }
    std::vector<State> states() const {
        std::lock_guard lock(mutex_);
        return states_;
    }

private:
    template <typename Predicate>
    bool waitFor(Predicate done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), done);
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::vector<Clock::WallTime> times_;
    std::vector<State> states_;
};

}  // namespace qv::test
