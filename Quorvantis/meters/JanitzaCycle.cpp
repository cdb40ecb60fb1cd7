#include "Quorvantis/meters/JanitzaCycle.h"

#include "core/meters/JanitzaRegisterMap.h"
#include "core/modbus/JanitzaMinMax.h"
#include "core/modbus/MeterIdentity.h"
#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTransport.h"

namespace qv {

namespace {

constexpr std::uint8_t readHolding = 3;

enum class Outcome { ok, exception, failed };

// One read; a Modbus exception answer is told apart from every other failure.
Outcome read(ModbusTransport& transport, int address, int count, std::vector<std::uint16_t>& words) {
    try {
        words = transport.readRegisters(readHolding, static_cast<std::uint16_t>(address),
                                        static_cast<std::uint16_t>(count));
        return Outcome::ok;
    } catch (const ModbusError& error) {
        return error.kind() == ModbusError::Kind::exception ? Outcome::exception : Outcome::failed;
    } catch (...) {
        return Outcome::failed;
    }
}

}  // namespace

JanitzaCycle::Result JanitzaCycle::run(ModbusTransport& transport, Plan plan) {
    Result result;
    result.unsupported = std::move(plan.unsupported);
    try {
        result.mainWords = transport.readRegisters(readHolding, JanitzaRegisterMap::startAddress,
                                                   JanitzaRegisterMap::registerCount);
    } catch (const std::exception& error) {
        result.mainError = std::current_exception();
        result.mainErrorText = error.what();
        return result;
    } catch (...) {
        result.mainError = std::current_exception();
        result.mainErrorText = "Unbekannter Fehler";
        return result;
    }

    std::vector<std::uint16_t> words;
    if (plan.readIdentity) {
        const auto serial = read(transport, MeterIdentity::serialRegister.address, MeterIdentity::serialRegister.count, words);
        if (serial == Outcome::ok) result.serial = MeterIdentity::decodeSerial(words);
        const auto release =
            read(transport, MeterIdentity::releaseRegister.address, MeterIdentity::releaseRegister.count, words);
        if (release == Outcome::ok) result.release = MeterIdentity::decodeRelease(words);
        result.identityFailed = serial == Outcome::failed || release == Outcome::failed;
    }

    for (const auto& [start, count] : JanitzaRegisterMap::extendedBlocks) {
        if (result.unsupported.count(start)) continue;
        const auto outcome = read(transport, start, count, words);
        if (outcome == Outcome::exception) {
            result.unsupported.insert(start);
            continue;
        }
        if (outcome == Outcome::failed) break;
        for (const auto& [address, value] : JanitzaRegisterMap::decodeBlock(words, start)) result.extended[address] = value;
    }

    if (plan.readMinMax) {
        result.minMaxRead = true;
        std::vector<std::pair<int, int>> blocks(JanitzaMinMax::valueBlocks.begin(), JanitzaMinMax::valueBlocks.end());
        blocks.insert(blocks.end(), JanitzaMinMax::timeBlocks.begin(), JanitzaMinMax::timeBlocks.end());
        for (const auto& [start, count] : blocks) {
            if (result.unsupported.count(start)) continue;
            const auto outcome = read(transport, start, count, words);
            if (outcome == Outcome::exception) {
                result.unsupported.insert(start);
                continue;
            }
            if (outcome == Outcome::failed) break;
            if (start < 10000) {
                for (const auto& [address, value] : JanitzaRegisterMap::decodeBlock(words, start))
                    result.minMaxValues[address] = value;
            } else {
                for (const auto& [address, value] : JanitzaMinMax::decodeInts(words, start))
                    result.minMaxTimes[address] = value;
            }
        }
    }
    return result;
}

MeterValues JanitzaCycle::values(const Result& result) {
    MeterValues values = JanitzaRegisterMap::decode(result.mainWords);
    for (const auto& [address, value] : result.extended) values[address] = value;
    JanitzaRegisterMap::addDerived(values);
    return values;
}

}  // namespace qv
