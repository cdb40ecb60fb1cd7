#include "Quorvantis/shell/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <sys/select.h>
#include <unistd.h>

namespace qv {

namespace {

int pipeEnds[2] = {-1, -1};

void requestStop(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool StopSignals::install() {
    if (pipeEnds[0] >= 0) return true;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    return true;
}

int StopSignals::fd() { return pipeEnds[0]; }

void StopSignals::wait() {
    if (pipeEnds[0] < 0) return;
    // The read end does not block (the Qt notifier needs that), so wait for it with select.
    for (;;) {
        char byte;
        const auto n = ::read(pipeEnds[0], &byte, 1);
        if (n > 0) return;
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(pipeEnds[0], &readable);
        ::select(pipeEnds[0] + 1, &readable, nullptr, nullptr, nullptr);
    }
}

}  // namespace qv
