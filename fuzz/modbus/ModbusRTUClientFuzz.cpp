// The Modbus RTU client's reading of a meter's answer on a serial line: the input is what the meter
// sends once the request has arrived, and the request it answers (see ClientInput). The client's
// frame reader takes the bytes straight from memory, as its serial port hands them over; a read past
// them finds the line closed, as when the meter hangs up. A read that succeeds took exactly one
// frame of unit 1 with a valid CRC and returns its words; a write succeeds only on the exact echo.

#include "FuzzSupport.h"
#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusFrame.h"
#include "modbus/ClientInput.h"

#include <algorithm>
#include <span>

namespace qv::fuzz {
namespace {

// The answer of unit 1 with its CRC.
Bytes seed(std::uint8_t function, std::uint8_t count, bool write, Bytes frame) {
    const std::uint16_t crc = ModbusFrame::crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return ClientInput::seed(function, count, write, frame);
}

}  // namespace

std::vector<Bytes> seeds() {
    const auto echo = ModbusFrame::rtuRequest(1, 6, 100, 0);
    return {seed(3, 2, false, {1, 3, 4, 0x43, 0x66, 0x80, 0x00}), seed(4, 1, false, {1, 4, 2, 0, 7}),
            seed(3, 1, false, {1, 0x83, 2}), seed(3, 1, true, {echo.begin(), echo.begin() + 6}),
            seed(3, 1, true, {1, 0x86, 4})};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = qv::fuzz::ClientInput::from(data, size);
    const auto& [function, count, write, answer] = input;
    const std::span<const std::uint8_t> line(input.answer);

    std::size_t taken = 0;
    const ModbusFrame::Receive receive = [&](std::span<std::uint8_t> into) {
        if (line.size() - taken < into.size()) {
            taken = line.size();
            throw ModbusError::closed();
        }
        std::copy_n(line.begin() + static_cast<std::ptrdiff_t>(taken), into.size(), into.begin());
        taken += into.size();
    };
    try {
        if (write) {
            const auto request = ModbusFrame::rtuRequest(1, 6, 100, 0);
            ModbusFrame::rtuWriteAnswer(request, receive);
            require(taken == 8 && std::equal(request.begin(), request.end(), answer.begin()),
                    "Modbus-RTU-Client: Schreiben nur mit dem Echo bestätigt");
        } else {
            ModbusFrame::checkRead(function, count);
            const auto words = ModbusFrame::rtuReadAnswer(1, function, count, receive);
            require(words.size() == count, "Modbus-RTU-Client: so viele Wörter wie erfragt");
            const std::size_t frame = 3 + 2u * count;
            require(taken == frame + 2 && answer[0] == 1 && answer[1] == function && answer[2] == 2 * count,
                    "Modbus-RTU-Client: genau ein Rahmen der Adresse 1");
            require(ModbusFrame::crc16(std::span(answer.data(), frame)) == (answer[frame] | (answer[frame + 1] << 8)),
                    "Modbus-RTU-Client: nur mit gültiger CRC");
            for (std::size_t i = 0; i < count; ++i)
                require(words[i] == ((answer[3 + 2 * i] << 8) | answer[4 + 2 * i]),
                        "Modbus-RTU-Client: die Wörter der Antwort");
        }
    } catch (const ModbusError&) {
    }
    return 0;
}
