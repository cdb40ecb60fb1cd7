#pragma once
// One register of a foreign meter and the vocabulary value (Janitza address) it delivers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/meters/RegisterDataType.h"
#include "core/meters/WordOrder.h"
#include "core/profiles/RegisterTransform.h"

namespace qv {

struct ProfileRegister {
    int id = 0;       // Janitza address the value is delivered under (19000, 826, ...)
    int address = 0;  // register address in the foreign meter, 0 … 65535
    RegisterDataType type = RegisterDataType::float32;
    WordOrder order = WordOrder::bigEndian;
    double scale = 1.0;          // factor to the vocabulary's unit
    std::uint8_t function = 3;   // 3 holding, 4 input registers
    std::optional<RegisterTransform> transform;

    ProfileRegister() = default;
    ProfileRegister(int id, int address, RegisterDataType type,
                    WordOrder order = WordOrder::bigEndian, double scale = 1.0,
                    std::uint8_t function = 3,
                    std::optional<RegisterTransform> transform = std::nullopt)
        : id(id), address(address), type(type), order(order), scale(scale), function(function),
          transform(transform) {}

    bool operator==(const ProfileRegister&) const = default;
};

}  // namespace qv

template <>
struct std::hash<qv::ProfileRegister> {
    std::size_t operator()(const qv::ProfileRegister& r) const noexcept;
};
