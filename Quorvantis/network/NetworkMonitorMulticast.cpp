// The multicast health check: every 15 s the memberships of the MA-Net and sACN receivers are
// renewed, and when MA-Net has fallen silent (more than 20 s, less than 10 min) the reception is
// rebuilt once per silence and at most every 120 s.
#include "NetCore/lighting/SACN.h"
#include "NetCore/net/MulticastJoiner.h"
#include "Quorvantis/network/NetworkMonitor.h"

#include <cmath>

namespace qv {

void NetworkMonitor::checkMulticastHealth() {
    if (!isRunning_) return;
    if (maJoins_) {
        const auto adapters = interfaces(LightProtocol::manet);
        for (std::size_t k = 0; k < maSockets_.size() && k < maSocketGroups_.size(); ++k)
            for (const auto& adapter : adapters)
                for (const auto& group : maSocketGroups_[k]) maJoins_->renew(group, adapter.address);
    }
    if (sacnSocket_ && sacnJoins_) {
        for (const auto& entry : joinedGroups_) {
            const auto at = entry.find('@');
            if (at == std::string::npos || at == 0 || at + 1 == entry.size()) continue;
            const std::string number = entry.substr(0, at);
            if (number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos) continue;
            sacnJoins_->renew(SACN::multicastGroup(std::stoi(number)), entry.substr(at + 1));
        }
    }

    const auto now = clock().now();
    auto newest = Clock::WallTime::min();
    for (const auto& station : maStations_) newest = std::max(newest, station.lastSeen);
    if (newest == Clock::WallTime::min()) return;
    const double silence = toSeconds(now - newest);
    if (silence <= 20 || silence >= 600) return;
    if (toSeconds(now - lastLightingRecovery_) <= 120 && lastLightingRecovery_ != Clock::WallTime::min()) return;
    if (recoveredSilence_ == newest) return;
    lastLightingRecovery_ = now;
    recoveredSilence_ = newest;
    log(NetEvent::Level::warning,
        "MA-Net seit " + std::to_string(static_cast<long long>(std::trunc(silence))) +
            " s verstummt – Empfang wird neu aufgebaut",
        "Netzwerk");
    if (!isRunning_) return;
    stop();
    start();
}

}  // namespace qv
