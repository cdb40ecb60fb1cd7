#pragma once
// Shared fixture of the DMX view tests: a network monitor on free ports and a helper that lets its
// packet accumulator hear one sACN sender.
#include "app/network/NetworkTestSupport.h"

// The packet builder has a member named like a Qt keyword macro.
#pragma push_macro("slots")
#undef slots
#include "NetCore/lighting/DMXPackets.h"
#pragma pop_macro("slots")

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qv::test {

class DMXMonitorFixture : public NetworkFixture {
protected:
    std::unique_ptr<NetworkMonitor> monitor;

    void SetUp() override {
        NetworkFixture::SetUp();
        monitor = std::make_unique<NetworkMonitor>(key, freePorts());
    }
    void TearDown() override {
        monitor.reset();
        NetworkFixture::TearDown();
    }

    // One sACN packet of the sender with CID ending in `cidByte`, now, channels 1 and 3 at `level`.
    void hearSACN(int universe, std::uint8_t cidByte, const std::string& name, int priority, const std::string& from,
                  std::uint8_t level) {
        std::array<std::uint8_t, 512> levels{};
        levels[0] = level;
        levels[2] = level;
        std::array<std::uint8_t, 16> cid{};
        cid[15] = cidByte;
        UDPPacket p;
        p.data = DMXPackets::sacn(universe, 1, levels, cid, name, static_cast<std::uint8_t>(priority), false);
        p.sourceIP = from;
        p.time = fake.now();
        monitor->accumulator().handleSACN(p);
    }
};

}  // namespace qv::test
