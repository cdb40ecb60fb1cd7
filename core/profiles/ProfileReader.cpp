#include "core/profiles/ProfileReader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "core/meters/JanitzaRegisterMap.h"
#include "core/meters/RegisterDecoder.h"
#include "core/meters/StarPointCalculation.h"
#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTransport.h"
#include "core/profiles/ProfileError.h"

namespace qv {

namespace {

const char* const kNothingReadable = "Keine Messwerte lesbar – passt das Geräteprofil?";

double fold(double value) {
    if (value > 1) return 2 - value;
    if (value < -1) return -2 - value;
    return value;
}

// Decodes one register from the answer of a request starting at `start`; answers whether a value
// was stored. A register whose words the answer does not hold, and a NaN reading, store nothing.
bool store(MeterValues& values, const ProfileRegister& reg, const std::vector<std::uint16_t>& words,
           int start) {
    const int width = registerWidth(reg.type);
    const long offset = static_cast<long>(reg.address) - start;
    if (offset < 0 || offset + width > static_cast<long>(words.size())) return false;
    double value = RegisterDecoder::decode(
        std::span<const std::uint16_t>(words.data() + offset, static_cast<std::size_t>(width)), reg.type,
        reg.order);
    value *= reg.scale;
    if (reg.transform == RegisterTransform::schneiderPowerFactor) value = fold(value);
    if (std::isnan(value)) return false;
    values[reg.id] = value;
    return true;
}

std::optional<double> lookup(const MeterValues& values, int address) {
    const auto it = values.find(address);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void sumIfMissing(MeterValues& values, int target, int a, int b, int c) {
    if (values.contains(target)) return;
    const auto x = lookup(values, a), y = lookup(values, b), z = lookup(values, c);
    if (x && y && z) values[target] = *x + *y + *z;
}

}  // namespace

std::vector<ProfileReader::Block> ProfileReader::plan(const std::vector<ProfileRegister>& registers) {
    std::set<std::uint8_t> functions;
    for (const ProfileRegister& reg : registers) functions.insert(reg.function);

    std::vector<Block> blocks;
    for (std::uint8_t function : functions) {
        std::vector<ProfileRegister> sorted;
        for (const ProfileRegister& reg : registers)
            if (reg.function == function) sorted.push_back(reg);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ProfileRegister& a, const ProfileRegister& b) { return a.address < b.address; });

        std::optional<Block> current;
        for (const ProfileRegister& reg : sorted) {
            const int regEnd = reg.address + registerWidth(reg.type);
            if (current) {
                const int gap = reg.address - current->end;
                const int span = regEnd - current->start;
                if (gap <= maxGap && span <= maxSpan) {
                    current->registers.push_back(reg);
                    current->end = std::max(current->end, regEnd);
                    continue;
                }
                blocks.push_back(std::move(*current));
            }
            current = Block{function, reg.address, regEnd, {reg}};
        }
        if (current) blocks.push_back(std::move(*current));
    }
    return blocks;
}

MeterValues ProfileReader::read(const DeviceProfile& profile, ModbusTransport& transport) {
    // A request for an address outside 16 bits would be sent wrapped to another register.
    if (const auto problem = profile.addressProblem()) throw ProfileError(*problem);

    MeterValues values;
    bool stored = false;
    const std::vector<Block> blocks = plan(profile.registers);
    if (blocks.empty()) throw ModbusError::invalidResponse(kNothingReadable);

    for (const Block& block : blocks) {
        try {
            const auto words = transport.readRegisters(block.function, static_cast<std::uint16_t>(block.start),
                                                       static_cast<std::uint16_t>(block.end - block.start));
            for (const ProfileRegister& reg : block.registers) stored = store(values, reg, words, block.start) || stored;
        } catch (const ModbusError& error) {
            if (error.kind() != ModbusError::Kind::exception) {
                if (stored) break;
                throw;
            }
            // A register inside the span that the meter lacks: read each register on its own.
            std::optional<ModbusError> timedOut;
            for (const ProfileRegister& reg : block.registers) {
                try {
                    const auto words = transport.readRegisters(reg.function, static_cast<std::uint16_t>(reg.address),
                                                               static_cast<std::uint16_t>(registerWidth(reg.type)));
                    stored = store(values, reg, words, reg.address) || stored;
                } catch (const ModbusError& single) {
                    // A meter that stopped answering would cost one time-out per register: that
                    // ends the read as it does for a whole request.
                    if (single.kind() == ModbusError::Kind::timeout) {
                        timedOut = single;
                        break;
                    }
                    // Any other failure: this register stays absent.
                } catch (...) {
                    // This register stays absent.
                }
            }
            if (timedOut) {
                if (stored) break;
                throw *timedOut;
            }
        } catch (...) {
            if (stored) break;
            throw;
        }
    }

    if (!stored) throw ModbusError::invalidResponse(kNothingReadable);
    completeDerived(values);
    return values;
}

void ProfileReader::completeDerived(MeterValues& values) {
    for (int n = 0; n < 3; ++n) {
        const int apparent = 19028 + 2 * n;
        if (values.contains(apparent)) continue;
        const auto voltage = lookup(values, 19000 + 2 * n);
        const auto current = lookup(values, 19012 + 2 * n);
        if (voltage && current) values[apparent] = *voltage * *current;
    }
    sumIfMissing(values, 19026, 19020, 19022, 19024);
    sumIfMissing(values, 19034, 19028, 19030, 19032);
    sumIfMissing(values, 19042, 19036, 19038, 19040);

    if (!values.contains(JanitzaRegisterMap::totalPowerFactor)) {
        const auto active = lookup(values, 19026);
        const auto apparent = lookup(values, 19034);
        if (active && apparent && *apparent > 1)
            values[JanitzaRegisterMap::totalPowerFactor] = std::min(std::fabs(*active) / *apparent, 1.0);
    }

    StarPointCalculation::complete(values);
    JanitzaRegisterMap::addDerived(values);
}

}  // namespace qv
