#pragma once
// MA-Net stations grouped into one entry per address: the station that represents the device
// and whether it belongs to a console session.
//
//   auto devices = qv::MADevice::merge(net.maStations(), sessionKeys);   // sorted by address
//   show(devices[0].main.ip, devices[0].protocols());                    // "MA-Net2 + MA-Net3"
#include "Quorvantis/network/MANetStation.h"

#include <set>
#include <string>
#include <vector>

namespace qv {

struct MADevice {
    std::string ip;
    MANetStation main;
    std::vector<MANetStation> all;  // MA-Net2 stations first, then MA-Net3, each in input order
    bool inSession = false;

    // The generation of each station of `all`, joined with " + ".
    std::string protocols() const;

    // `sessionIDs` are station keys ("MA-Net3/10.1.1.20") of the session members.
    static std::vector<MADevice> merge(const std::vector<MANetStation>& stations,
                                       const std::set<std::string>& sessionIDs);
};

}  // namespace qv
