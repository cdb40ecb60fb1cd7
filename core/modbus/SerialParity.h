#pragma once
// The parity of a serial Modbus line, as meter configurations and meter profiles store it. The raw
// text is also the id, the display text and the stored form.
#include <array>
#include <optional>
#include <string_view>

namespace qv {

enum class SerialParity { none, even, odd };

struct SerialParityInfo {
    static constexpr std::array<SerialParity, 3> allCases{SerialParity::none, SerialParity::even,
                                                          SerialParity::odd};

    // "Keine", "Gerade", "Ungerade".
    static constexpr std::string_view rawValue(SerialParity parity) {
        switch (parity) {
        case SerialParity::none: return "Keine";
        case SerialParity::even: return "Gerade";
        case SerialParity::odd: return "Ungerade";
        }
        return "Keine";
    }

    // The parity whose raw text this is; nothing for any other text.
    static constexpr std::optional<SerialParity> fromRaw(std::string_view text) {
        for (SerialParity parity : allCases)
            if (rawValue(parity) == text) return parity;
        return std::nullopt;
    }
};

}  // namespace qv
