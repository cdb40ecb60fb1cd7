// The Modbus TCP server's handling of what a client sends on one connection: the input is the
// byte stream of the connection, followed by the client's end of sending. The connection's frame
// loop reads it straight from memory, as its socket hands it over. Every complete request gets
// exactly one answer frame that echoes its header and function, and nothing else is answered.

#include "FuzzSupport.h"
#include "core/modbus/ModbusFrame.h"
#include "core/modbus/ModbusTCPServer.h"
#include "modbus/StubMeter.h"

#include <algorithm>
#include <memory>

namespace qv::fuzz {

std::vector<Bytes> seeds() {
    auto stream = [](std::initializer_list<std::array<std::uint8_t, 12>> frames) {
        Bytes out;
        for (const auto& frame : frames) out.insert(out.end(), frame.begin(), frame.end());
        return out;
    };
    return {stream({ModbusFrame::tcpRequest(1, 1, 3, 19000, 2)}),
            stream({ModbusFrame::tcpRequest(2, 1, 4, 0, 125), ModbusFrame::tcpRequest(3, 1, 6, 100, 7)}),
            stream({ModbusFrame::tcpRequest(4, 1, 3, 0xFF02, 1), ModbusFrame::tcpRequest(5, 1, 16, 0, 1)}),
            stream({ModbusFrame::tcpRequest(6, 1, 3, 0, 0)})};
}

}  // namespace qv::fuzz

using namespace qv;
using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    static ModbusTCPServer server(0, std::make_shared<qv::fuzz::StubMeter>(), 5);
    const std::uint64_t requestsBefore = server.requests();
    std::size_t taken = 0;
    qv::fuzz::Bytes answer;
    server.serveFrames(
        [&](std::span<std::uint8_t> into, bool) {
            if (input.size() - taken < into.size()) return false;
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(taken), into.size(), into.begin());
            taken += into.size();
            return true;
        },
        [&](const std::vector<std::uint8_t>& frame) {
            answer.insert(answer.end(), frame.begin(), frame.end());
            return true;
        });
    std::uint64_t complete = 0;

    // Walk the requests as the protocol frames them and match each with its answer.
    std::size_t in = 0;
    std::size_t out = 0;
    while (in + 7 <= input.size()) {
        const std::size_t length = (input[in + 4] << 8) | input[in + 5];
        if (length < 2 || in + 6 + length > input.size()) break;
        const auto request = input.subspan(in, 6 + length);
        in += 6 + length;

        ++complete;
        require(out + 8 <= answer.size(), "Modbus-Server: eine Antwort je vollständiger Anfrage");
        const auto frame = std::span<const std::uint8_t>(answer).subspan(out);
        const std::size_t answerLength = (frame[4] << 8) | frame[5];
        require(answerLength >= 2 && out + 6 + answerLength <= answer.size(), "Modbus-Server: Länge der Antwort");
        require(frame[0] == request[0] && frame[1] == request[1] && frame[2] == 0 && frame[3] == 0 &&
                    frame[6] == request[6],
                "Modbus-Server: Kopf der Antwort");
        const std::uint8_t function = request[7];
        if (frame[7] == function && (function == 3 || function == 4)) {
            const unsigned count = (request[10] << 8) | request[11];
            require(frame[8] == 2 * count && answerLength == 3 + 2 * count, "Modbus-Server: Byteanzahl");
        } else if (frame[7] == function && function == 6) {
            require(answerLength == 6 && std::equal(frame.begin() + 7, frame.begin() + 12, request.begin() + 7),
                    "Modbus-Server: Schreiben wird bestätigt");
        } else {
            require(frame[7] == (function | 0x80) && answerLength == 3, "Modbus-Server: Exception-Antwort");
        }
        out += 6 + answerLength;
    }
    require(out == answer.size(), "Modbus-Server: keine Antwort ohne Anfrage");
    require(server.requests() - requestsBefore == complete, "Modbus-Server: jede vollständige Anfrage gezählt");
    return 0;
}
