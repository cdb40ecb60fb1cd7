#include "Quorvantis/base/NetSeverity.h"

namespace qv {

std::string_view label(NetSeverity severity) {
    switch (severity) {
        case NetSeverity::info: return "Info";
        case NetSeverity::warning: return "Warnung";
        case NetSeverity::average: return "Mittel";
        case NetSeverity::high: return "Hoch";
        case NetSeverity::disaster: return "Katastrophe";
    }
    return {};
}

std::optional<NetSeverity> netSeverity(long long value) {
    if (value < 0 || value > 4) return std::nullopt;
    return static_cast<NetSeverity>(value);
}

}  // namespace qv
