#include "Quorvantis/health/NetSeverity.h"

namespace qv {

std::string_view severityText(NetSeverity severity) {
    switch (severity) {
        case NetSeverity::info: return "Info";
        case NetSeverity::warning: return "Warnung";
        case NetSeverity::average: return "Mittel";
        case NetSeverity::high: return "Hoch";
        case NetSeverity::disaster: return "Katastrophe";
    }
    return "Info";
}

}  // namespace qv
