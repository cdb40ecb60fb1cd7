#include "core/modbus/SerialErrorText.h"

#include <cerrno>

#include "platform/AtomicFile.h"  // systemErrorText

namespace qv {

std::string serialErrorText(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return "Schnittstelle nicht vorhanden";
        case EACCES:
        case EPERM: return "keine Berechtigung";
        case EBUSY: return "Schnittstelle belegt";
        case ENOTTY: return "keine serielle Schnittstelle";
        case EIO: return "Ein-/Ausgabefehler an der Schnittstelle";
        default: return systemErrorText(error);
    }
}

}  // namespace qv
