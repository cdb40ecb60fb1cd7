#pragma once
// Serial line speeds that the classic terminal interface cannot name (above 230400 baud, or rates
// without a B-constant) are set through the kernel's termios2 interface with BOTHER. Kept apart
// from <termios.h>, whose struct clashes with the kernel's.
#include <optional>

namespace qv::SerialSpeed {

// Sets input and output speed of an open serial descriptor to `baud`; 0 on success, else the errno.
int setArbitrary(int fd, unsigned baud);

// The output speed the driver holds for the descriptor, or nothing when it cannot be read.
std::optional<unsigned> current(int fd);

}  // namespace qv::SerialSpeed
