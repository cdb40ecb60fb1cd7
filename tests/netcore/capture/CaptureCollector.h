#pragma once
// Gathers what a capture hands over on its thread, for the test thread to wait on (bounded).
#include "netcore/capture/CaptureFrames.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace qv::capturetest {

class CaptureCollector {
public:
    PacketCapture::Handler handler() {
        return [this](const Event& e) {
            std::lock_guard lock(mutex_);
            events_.push_back(e);
            threads_.insert(std::this_thread::get_id());
            changed_.notify_all();
        };
    }

    // Counts the frames offered to the prefilter and keeps those `keep` accepts.
    PacketCapture::Prefilter prefilter(std::function<bool(std::span<const std::uint8_t>, std::int32_t)> keep) {
        return [this, keep = std::move(keep)](std::span<const std::uint8_t> frame, std::int32_t linkType) {
            std::lock_guard lock(mutex_);
            ++offered_;
            linkTypes_.insert(linkType);
            changed_.notify_all();
            return keep(frame, linkType);
        };
    }

    // Waits until the condition holds or the time is up; answers whether it held.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, condition);
    }
    bool waitForEvents(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return waitUntil([&] { return events_.size() >= n; }, limit);
    }

    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::size_t eventCount() {
        std::lock_guard lock(mutex_);
        return events_.size();
    }
    std::size_t offered() {
        std::lock_guard lock(mutex_);
        return offered_;
    }
    std::set<std::thread::id> threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    std::set<std::int32_t> linkTypes() {
        std::lock_guard lock(mutex_);
        return linkTypes_;
    }
    // For conditions passed to waitUntil (called with the lock held).
    std::size_t offeredLocked() const { return offered_; }
    std::size_t eventCountLocked() const { return events_.size(); }
    const std::vector<Event>& eventsLocked() const { return events_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::set<std::thread::id> threads_;
    std::set<std::int32_t> linkTypes_;
    std::size_t offered_ = 0;
};

}  // namespace qv::capturetest
