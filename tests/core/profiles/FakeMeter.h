#pragma once
// A meter behind the register interface, for reading profiles without a network: it holds words
// per function code and address, answers a read that touches a register it lacks with Modbus
// exception 2 like a real meter, and fails chosen requests on demand.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "core/modbus/ModbusError.h"
#include "core/modbus/ModbusTransport.h"

namespace qv::test {

class FakeMeter final : public ModbusTransport {
public:
    struct Request {
        std::uint8_t function;
        std::uint16_t address;
        std::uint16_t count;
        bool operator==(const Request&) const = default;
    };

    void set(std::uint8_t function, int address, std::vector<std::uint16_t> words) {
        for (std::size_t i = 0; i < words.size(); ++i) registers[{function, address + static_cast<int>(i)}] = words[i];
    }

    std::vector<std::uint16_t> readRegisters(std::uint8_t function, std::uint16_t address,
                                             std::uint16_t count) override {
        const std::size_t index = requests.size();
        requests.push_back({function, address, count});
        if (failWith) {
            if (auto error = failWith(index, requests.back())) throw *error;
        }
        std::vector<std::uint16_t> words;
        for (int a = address; a < address + count; ++a) {
            const auto it = registers.find({function, a});
            if (it == registers.end()) throw ModbusError::exception(2);
            words.push_back(it->second);
        }
        return words;
    }
    void writeSingleRegister(std::uint16_t, std::uint16_t) override { ++writes; }
    void close() override { ++closes; }

    std::map<std::pair<std::uint8_t, int>, std::uint16_t> registers;
    std::vector<Request> requests;
    // Consulted before every request (its index counted from 0): an error to throw, or nothing.
    std::function<std::optional<ModbusError>(std::size_t, const Request&)> failWith;
    int writes = 0;
    int closes = 0;
};

}  // namespace qv::test
