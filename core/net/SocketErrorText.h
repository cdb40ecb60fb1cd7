#pragma once
// German texts for the errors of the socket calls. The system's own texts follow the system's
// language (English on most servers) and would stand inside an otherwise German message, so the
// errors a user meets in practice get texts of our own; any other error keeps the system's text.
//
//   socketErrorText(ECONNREFUSED)        // "Verbindung abgelehnt"
//   portBindErrorText(502, EADDRINUSE)   // "Port 502 ist bereits belegt"
#include <cstdint>
#include <string>

namespace qv {

// The text for an errno value of a socket call (socket, bind, connect, send, recv, poll).
std::string socketErrorText(int error);

// The text for a failed bind to `port`: "Port {port} ist bereits belegt" when another socket holds
// it, else "Port {port} nicht nutzbar: " followed by socketErrorText.
std::string portBindErrorText(std::uint16_t port, int error);

}  // namespace qv
