#pragma once
// Reads a meter through its profile: groups the registers into few requests, decodes, scales and
// transforms them into the shared vocabulary, survives missing registers, and completes what a
// foreign meter often lacks (apparent power per phase, sums, total power factor, star point,
// unbalance ratios). No state; each call starts from scratch.
#include <cstdint>
#include <vector>

#include "core/meters/MeterValues.h"
#include "core/profiles/DeviceProfile.h"

namespace qv {

class ModbusTransport;

class ProfileReader {
public:
    ProfileReader() = delete;

    // A gap of up to this many unneeded registers is bridged inside one request.
    static constexpr int maxGap = 16;
    // A request never spans more registers than this.
    static constexpr int maxSpan = 120;

    struct Block {
        std::uint8_t function = 3;
        int start = 0;  // first register requested
        int end = 0;    // one past the last register requested
        std::vector<ProfileRegister> registers;  // in ascending address order

        bool operator==(const Block&) const = default;
    };

    // The requests, ordered by function code, then by start. Pure.
    static std::vector<Block> plan(const std::vector<ProfileRegister>& registers);

    // Reads every register of the profile; blocks while the requests run and only ever calls
    // readRegisters of the transport. Throws ModbusError::invalidResponse "Keine Messwerte lesbar
    // – passt das Geräteprofil?" when nothing was readable, the transport's own error when the
    // first failing request was not a Modbus exception and nothing was read before, and
    // ProfileError, before any request, for a register outside the 16-bit register space.
    // After a Modbus exception the block's registers are read one by one; a single read that fails
    // leaves its register out, except a time-out, which ends the read like a failed request.
    // A reading that is NaN is not a value and is left out.
    static MeterValues read(const DeviceProfile& profile, ModbusTransport& transport);

    // Fills in only what is missing: apparent power per phase from U × I, the three sums, the
    // total power factor 826, the star-point values and the unbalance ratios.
    static void completeDerived(MeterValues& values);
};

}  // namespace qv
