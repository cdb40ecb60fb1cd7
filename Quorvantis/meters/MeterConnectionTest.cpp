#include "Quorvantis/meters/MeterConnectionTest.h"

#include "core/foundation/ValueFormatter.h"
#include "core/meters/RegisterDecoder.h"
#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTransport.h"
#include "core/profiles/DeviceProfiles.h"
#include "core/profiles/ProfileReader.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {

MeterConnectionTest::Outcome readThrough(ModbusTransport& transport, const DeviceProfile& profile) {
    double volts = 0;
    if (profile.isJanitzaNative) {
        const auto words = transport.readRegisters(3, 19000, 2);
        if (words.size() < 2) throw ModbusError::invalidResponse("zu wenige Register");
        volts = static_cast<double>(RegisterDecoder::float32(words[0], words[1]));
    } else {
        const auto values = ProfileReader::read(profile, transport);
        const auto found = values.find(19000);
        if (found == values.end()) throw ModbusError::invalidResponse("Keine Spannung gelesen – passt das Profil?");
        volts = found->second;
    }
    return {true, "Verbindung OK – Spannung L1-N: " + ValueFormatter::string(volts, MeasureUnit::volt)};
}

}  // namespace

MeterConnectionTest::Outcome MeterConnectionTest::readVoltage(ModbusTransport& transport, const DeviceProfile& profile) {
    Outcome outcome;
    try {
        outcome = readThrough(transport, profile);
    } catch (const std::exception& error) {
        outcome = {false, error.what()};
    }
    transport.close();
    return outcome;
}

void MeterConnectionTest::run(const Device& device, const DeviceProfile& profile, std::function<void(Outcome)> done) {
    const auto used = device.kind == ConnectionKind::demo ? DeviceProfiles::profile(DeviceProfiles::janitzaID) : profile;
    std::shared_ptr<ModbusTransport> transport = device.makeTransport();
    runInBackground([transport, used] { return readVoltage(*transport, used); }, std::move(done));
}

}  // namespace qv
