#include "core/net/SocketErrorText.h"

#include "platform/AtomicFile.h"  // systemErrorText

#include <cerrno>

namespace qv {

std::string socketErrorText(int error) {
    switch (error) {
        case EADDRINUSE: return "Port bereits belegt";
        case EACCES:
        case EPERM: return "keine Berechtigung";
        case EADDRNOTAVAIL: return "Adresse nicht verfügbar";
        case ECONNREFUSED: return "Verbindung abgelehnt";
        case ECONNRESET: return "Verbindung zurückgesetzt";
        case ECONNABORTED: return "Verbindung abgebrochen";
        case EHOSTUNREACH: return "Gerät nicht erreichbar";
        case ENETUNREACH: return "Netz nicht erreichbar";
        case ENETDOWN: return "Netz nicht verfügbar";
        case ETIMEDOUT: return "Zeitüberschreitung";
        default: return systemErrorText(error);
    }
}

std::string portBindErrorText(std::uint16_t port, int error) {
    const std::string name = "Port " + std::to_string(port);
    if (error == EADDRINUSE) return name + " ist bereits belegt";
    return name + " nicht nutzbar: " + socketErrorText(error);
}

}  // namespace qv
