#pragma once
// German texts for the errors of a serial port (RS485 adapters). The system's own texts are in the
// system's language and would stand inside a German message; the errors met in practice (adapter
// unplugged, no access to the device, port held by another program) get texts of our own, any
// other error keeps the system's text.
//
//   serialErrorText(ENOENT)   // "Schnittstelle nicht vorhanden"
#include <string>

namespace qv {

std::string serialErrorText(int error);

}  // namespace qv
