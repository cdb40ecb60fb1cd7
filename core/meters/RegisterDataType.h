#pragma once
// How the raw 16-bit words of a meter register are read as a number. The raw text ("Float 32",
// ...) is the stored form in meter profiles.
#include <array>
#include <optional>
#include <string_view>

namespace qv {

enum class RegisterDataType { float32, float64, int16, uint16, int32, uint32, int64, uint64 };

inline constexpr std::array<RegisterDataType, 8> allRegisterDataTypes = {
    RegisterDataType::float32, RegisterDataType::float64, RegisterDataType::int16,
    RegisterDataType::uint16,  RegisterDataType::int32,   RegisterDataType::uint32,
    RegisterDataType::int64,   RegisterDataType::uint64,
};

constexpr std::string_view rawValue(RegisterDataType type) {
    switch (type) {
    case RegisterDataType::float32: return "Float 32";
    case RegisterDataType::float64: return "Float 64";
    case RegisterDataType::int16: return "Int 16";
    case RegisterDataType::uint16: return "UInt 16";
    case RegisterDataType::int32: return "Int 32";
    case RegisterDataType::uint32: return "UInt 32";
    case RegisterDataType::int64: return "Int 64";
    case RegisterDataType::uint64: return "UInt 64";
    }
    return "";
}

// The number of 16-bit registers a value of the type occupies: 1, 2 or 4.
constexpr int registerWidth(RegisterDataType type) {
    switch (type) {
    case RegisterDataType::int16:
    case RegisterDataType::uint16: return 1;
    case RegisterDataType::float32:
    case RegisterDataType::int32:
    case RegisterDataType::uint32: return 2;
    case RegisterDataType::float64:
    case RegisterDataType::int64:
    case RegisterDataType::uint64: return 4;
    }
    return 1;
}

constexpr std::optional<RegisterDataType> registerDataTypeFromRaw(std::string_view text) {
    for (RegisterDataType type : allRegisterDataTypes)
        if (rawValue(type) == text) return type;
    return std::nullopt;
}

}  // namespace qv
