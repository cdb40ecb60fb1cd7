#pragma once
// One sender of a DMX universe as the DMX views show it: the sender's key in the monitor, its name
// and address, its priority as recorded, its last packet and its last channel values (element 0
// is channel 1). The monitor hands these out as NetworkMonitor::DMXSourceView.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv {

struct DMXSourceView {
    std::string id;
    std::string name;
    std::string ip;
    std::optional<int> priority;
    Clock::WallTime lastSeen{};
    std::vector<std::uint8_t> data;

    bool operator==(const DMXSourceView&) const = default;
};

}  // namespace qv
