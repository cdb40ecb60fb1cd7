#pragma once
// Digests of the update and identity features.
#include <string>
#include <string_view>

namespace qv {

class QVUpdate {
public:
    QVUpdate() = delete;

    // SHA-256 of the bytes as 64 lower-case hexadecimal characters. Never fails.
    static std::string sha256Hex(std::string_view data);
};

}  // namespace qv
