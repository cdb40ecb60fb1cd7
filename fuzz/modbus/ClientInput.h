#pragma once
// How the Modbus client targets read their input: the meter's answer, then three bytes that choose
// the request (libFuzzer's data provider takes single values from the end of the input).

#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace qv::fuzz {

struct ClientInput {
    std::uint8_t function = 3;
    std::uint16_t count = 1;
    bool write = false;  // a single-register write of 0 to register 100 instead of the read
    Bytes answer;

    static ClientInput from(const std::uint8_t* data, std::size_t size) {
        FuzzedDataProvider provider(data, size);
        ClientInput input;
        input.function = provider.ConsumeIntegral<std::uint8_t>();
        input.count = provider.ConsumeIntegral<std::uint8_t>();
        input.write = provider.ConsumeBool();
        input.answer = provider.ConsumeRemainingBytes<std::uint8_t>();
        return input;
    }

    // The input that `from` reads as this request and answer.
    static Bytes seed(std::uint8_t function, std::uint8_t count, bool write, Bytes answer) {
        answer.insert(answer.end(), {static_cast<std::uint8_t>(write), count, function});
        return answer;
    }
};

}  // namespace qv::fuzz
