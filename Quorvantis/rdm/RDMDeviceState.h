#pragma once
// One RDM device as a scan found it: its unique id, the Art-Net universe of the node port behind
// which it answered (counted from 0) and its device information once read.
//
//   RDMDeviceState device;
//   device.uid = RDM::UID(0x7FF0, 0x00A1B2C3);
//   device.universe = 16;
//   device.info = RDM::DeviceInfo::decode(data);   // startAddress is the DMX start address
#include <cstdint>
#include <optional>

#include "NetCore/lighting/RDM.h"

namespace qv {

struct RDMDeviceState {
    RDM::UID uid;
    std::int64_t universe = 0;
    std::optional<RDM::DeviceInfo> info;

    bool operator==(const RDMDeviceState&) const = default;
};

}  // namespace qv
