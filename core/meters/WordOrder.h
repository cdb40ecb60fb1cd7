#pragma once
// The order of the 16-bit words of a multi-register value. Inside a word the bytes are always most
// significant first, as Modbus sends them.
#include <array>
#include <optional>
#include <string_view>

namespace qv {

enum class WordOrder {
    bigEndian,    // most significant word first
    wordSwapped,  // least significant word first
};

inline constexpr std::array<WordOrder, 2> allWordOrders = {WordOrder::bigEndian,
                                                           WordOrder::wordSwapped};

// Stored form in meter profiles, also shown to users.
constexpr std::string_view rawValue(WordOrder order) {
    return order == WordOrder::bigEndian ? "ABCD (Big Endian)" : "CDAB (Word-Swap)";
}

constexpr std::optional<WordOrder> wordOrderFromRaw(std::string_view text) {
    for (WordOrder order : allWordOrders)
        if (rawValue(order) == text) return order;
    return std::nullopt;
}

}  // namespace qv
