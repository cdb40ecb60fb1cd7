#include "core/modbus/SerialSpeed.h"

// The kernel's own terminal structures; <termios.h> must not be included in this file.
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace qv::SerialSpeed {

int setArbitrary(int fd, unsigned baud) {
    struct termios2 settings {};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return errno;
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = baud;
    settings.c_ospeed = baud;
    if (::ioctl(fd, TCSETS2, &settings) != 0) return errno;
    return 0;
}

std::optional<unsigned> current(int fd) {
    struct termios2 settings {};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return std::nullopt;
    return settings.c_ospeed;
}

}  // namespace qv::SerialSpeed
