#pragma once
// The one JSON coder of all mirrored state: compact output with sorted keys (the same state always
// gives the same bytes), and non-finite doubles written as the strings "inf", "-inf" and "nan".
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

// Bytes that are not JSON, or not the record expected.
class RemoteDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RemoteStateJSON {
public:
    RemoteStateJSON() = delete;

    // Writes the value; every non-finite floating-point number becomes its string.
    static std::string encode(const nlohmann::json& value);
    // Reads the bytes; throws RemoteDecodingError on malformed JSON.
    static nlohmann::json decode(std::string_view bytes);
    // A double field: a number, or one of the strings "inf", "-inf", "nan"; else none.
    static std::optional<double> number(const nlohmann::json& value);
};

}  // namespace qv
