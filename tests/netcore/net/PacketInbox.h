#pragma once
// Collects what a UDPSocket handler receives and lets a test wait for it, boundedly.
#include "NetCore/net/UDPPacket.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace qv::test {

class PacketInbox {
public:
    void add(const UDPPacket& packet) {
        {
            std::lock_guard lock(mutex_);
            packets_.push_back(packet);
        }
        changed_.notify_all();
    }
    // Waits until at least `count` packets arrived or the time passed; answers what arrived.
    std::vector<UDPPacket> waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return packets_.size() >= count; });
        return packets_;
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return packets_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<UDPPacket> packets_;
};

}  // namespace qv::test
