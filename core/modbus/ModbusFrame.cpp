#include "core/modbus/ModbusFrame.h"

#include "core/modbus/ModbusError.h"

#include <algorithm>
#include <string>

namespace qv {

std::array<std::uint8_t, 12> ModbusFrame::tcpRequest(std::uint16_t transactionID, std::uint8_t unitID,
                                                     std::uint8_t function, std::uint16_t address,
                                                     std::uint16_t countOrValue) {
    return {static_cast<std::uint8_t>(transactionID >> 8),
            static_cast<std::uint8_t>(transactionID & 0xFF),
            0,
            0,
            0,
            6,
            unitID,
            function,
            static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address & 0xFF),
            static_cast<std::uint8_t>(countOrValue >> 8),
            static_cast<std::uint8_t>(countOrValue & 0xFF)};
}

std::array<std::uint8_t, 8> ModbusFrame::rtuRequest(std::uint8_t unitID, std::uint8_t function,
                                                    std::uint16_t address, std::uint16_t countOrValue) {
    std::array<std::uint8_t, 8> frame{unitID,
                                      function,
                                      static_cast<std::uint8_t>(address >> 8),
                                      static_cast<std::uint8_t>(address & 0xFF),
                                      static_cast<std::uint8_t>(countOrValue >> 8),
                                      static_cast<std::uint8_t>(countOrValue & 0xFF),
                                      0,
                                      0};
    const std::uint16_t crc = crc16(std::span(frame.data(), 6));
    frame[6] = static_cast<std::uint8_t>(crc & 0xFF);
    frame[7] = static_cast<std::uint8_t>(crc >> 8);
    return frame;
}

std::uint16_t ModbusFrame::crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

void ModbusFrame::checkRead(std::uint8_t function, std::uint16_t count) {
    if (function != 3 && function != 4) throw ModbusError::exception(1);
    if (count < 1 || count > 125) throw ModbusError::exception(3);
}

std::vector<std::uint16_t> ModbusFrame::readAnswerWords(std::span<const std::uint8_t> pdu,
                                                        std::uint8_t function, std::uint16_t count) {
    if (pdu.empty()) throw ModbusError::invalidResponse("Länge 1");
    const std::uint8_t first = pdu[0];
    if (first == static_cast<std::uint8_t>(function + 128))
        throw ModbusError::exception(pdu.size() > 1 ? pdu[1] : 0);
    if (first != function) throw ModbusError::invalidResponse("Funktionscode " + std::to_string(first));
    // The right function but no byte count: nothing can be read from it.
    if (pdu.size() < 2) throw ModbusError::invalidResponse("Länge 2");
    const std::size_t byteCount = pdu[1];
    const std::size_t expected = 2u * count;
    if (byteCount != expected || pdu.size() < byteCount + 2)
        throw ModbusError::invalidResponse("Byteanzahl " + std::to_string(byteCount) + ", erwartet " +
                                           std::to_string(expected));
    std::vector<std::uint16_t> words(count);
    for (std::size_t i = 0; i < count; ++i)
        words[i] = static_cast<std::uint16_t>((pdu[2 + 2 * i] << 8) | pdu[3 + 2 * i]);
    return words;
}

namespace {

std::uint16_t littleEndian(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

std::vector<std::uint16_t> ModbusFrame::rtuReadAnswer(std::uint8_t unitID, std::uint8_t function, std::uint16_t count,
                                                      const Receive& receive) {
    std::vector<std::uint8_t> answer(3);
    receive(std::span(answer.data(), 3));
    if (answer[0] != unitID) throw ModbusError::invalidResponse("Antwort von Adresse " + std::to_string(answer[0]));
    if (answer[1] == static_cast<std::uint8_t>(function + 128)) {
        // The code is in; whether the CRC follows does not change the verdict.
        std::uint8_t crc[2];
        try {
            receive(crc);
        } catch (const ModbusError&) {
        }
        throw ModbusError::exception(answer[2]);
    }
    if (answer[1] != function) throw ModbusError::invalidResponse("Funktionscode " + std::to_string(answer[1]));
    const std::size_t byteCount = answer[2];
    if (byteCount != 2u * count)
        throw ModbusError::invalidResponse("Byteanzahl " + std::to_string(byteCount) + ", erwartet " +
                                           std::to_string(2u * count));
    answer.resize(3 + byteCount + 2);
    receive(std::span(answer.data() + 3, byteCount + 2));
    if (crc16(std::span<const std::uint8_t>(answer.data(), 3 + byteCount)) != littleEndian(answer.data() + 3 + byteCount))
        throw ModbusError::invalidResponse("CRC-Fehler");
    std::vector<std::uint16_t> words(count);
    for (std::size_t i = 0; i < count; ++i)
        words[i] = static_cast<std::uint16_t>((answer[3 + 2 * i] << 8) | answer[4 + 2 * i]);
    return words;
}

void ModbusFrame::rtuWriteAnswer(const std::array<std::uint8_t, 8>& request, const Receive& receive) {
    std::uint8_t answer[8];
    receive(std::span(answer, 2));
    // Another slave's frame on the bus is no confirmation of ours.
    if (answer[0] != request[0])
        throw ModbusError::invalidResponse("Antwort von Adresse " + std::to_string(answer[0]));
    if (answer[1] == 6 + 128) {
        receive(std::span(answer + 2, 3));
        throw ModbusError::exception(answer[2]);
    }
    receive(std::span(answer + 2, 6));
    // Confirmed only by the exact echo of what was sent, with a valid CRC.
    const bool confirmed = answer[1] == 6 && crc16(std::span<const std::uint8_t>(answer, 6)) == littleEndian(answer + 6) &&
                           std::equal(answer, answer + 6, request.begin());
    if (!confirmed) throw ModbusError::invalidResponse("Ungültige Bestätigung beim Schreiben");
}

}  // namespace qv
