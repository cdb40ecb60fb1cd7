#pragma once
// How a meter is reached. The German display text is also the stored form and the identity.
#include <array>
#include <optional>
#include <string_view>

namespace qv {

enum class ConnectionKind { tcp, rtu, demo };

struct ConnectionKindInfo {
    static constexpr std::array<ConnectionKind, 3> allCases{ConnectionKind::tcp, ConnectionKind::rtu,
                                                            ConnectionKind::demo};

    // "Modbus TCP (Ethernet)", "Modbus RTU (RS485)", "Demo-Gerät".
    static constexpr std::string_view rawValue(ConnectionKind kind) {
        switch (kind) {
        case ConnectionKind::tcp: return "Modbus TCP (Ethernet)";
        case ConnectionKind::rtu: return "Modbus RTU (RS485)";
        case ConnectionKind::demo: return "Demo-Gerät";
        }
        return "Modbus TCP (Ethernet)";
    }

    // The kind whose text is exactly `text`; nothing for any other text.
    static constexpr std::optional<ConnectionKind> fromRaw(std::string_view text) {
        for (ConnectionKind kind : allCases)
            if (rawValue(kind) == text) return kind;
        return std::nullopt;
    }
};

}  // namespace qv
