#pragma once
// The rules of the raw register reader: the stored start, count and function code, the range check,
// the chunks a read is split into (at most 120 registers, never splitting a value), the rows decoded
// from the words and the text of a decoded value.
//
//   auto chunks = qv::RegisterReaderRules::chunks(1000, 240);   // {1000, 120}, {1120, 120}
//   auto rows = qv::RegisterReaderRules::rows(words, 19000, 10, RegisterDataType::float32, WordOrder::bigEndian);
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/meters/RegisterDataType.h"
#include "core/meters/WordOrder.h"

namespace qv::RegisterReaderRules {

// The stored settings, shared by the reader of every meter.
inline constexpr const char* addressKey = "reg.address";
inline constexpr const char* countKey = "reg.count";
inline constexpr const char* functionKey = "reg.function";
struct Settings {
    std::int64_t address = 19000;
    std::int64_t valueCount = 10;
    std::int64_t function = 3;
};
Settings storedSettings();
void store(const Settings& settings);

inline constexpr std::string_view rangeError = "Adressbereich ungültig";
inline constexpr int largestChunk = 120;

// The registers of `valueCount` values of the type; none or fewer values read nothing.
std::int64_t registerTotal(RegisterDataType type, std::int64_t valueCount);
// Whether start + total stays inside the 65536 registers (start not negative).
bool rangeValid(std::int64_t address, std::int64_t total);

struct Chunk {
    std::uint16_t address;
    std::uint16_t count;
    bool operator==(const Chunk&) const = default;
};
// The requests of a valid range, one after the other.
std::vector<Chunk> chunks(std::int64_t address, std::int64_t total);

// The function code a stored setting sends: 0 to 255; anything else is sent as 3.
std::uint8_t functionCode(std::int64_t stored);

// One row of the table.
struct Row {
    int id = 0;
    std::int64_t address = 0;
    std::string raw;  // "4366 0000"
    double value = 0;
};
// The words as "%04X" joined by blanks.
std::string rawText(std::span<const std::uint16_t> words);
// The rows of `valueCount` values from the words of a read starting at `address`. Needs
// registerTotal(type, valueCount) words.
std::vector<Row> rows(std::span<const std::uint16_t> words, std::int64_t address, std::int64_t valueCount,
                      RegisterDataType type, WordOrder order);
// The failure of a reply shorter than asked for.
std::string shortReplyText(std::size_t got, std::int64_t wanted);

// The column "Wert": floats with 1 to 10 significant digits and German grouping ("NaN" when not
// finite); integers without grouping and without a fraction.
std::string valueText(double value, RegisterDataType type);

// The labels of the pickers.
inline constexpr std::string_view functionLabel(int function) { return function == 4 ? "04 Input" : "03 Holding"; }

}  // namespace qv::RegisterReaderRules
