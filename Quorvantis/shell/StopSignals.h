#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into a readable byte on a pipe, so that the program's own loop
// (the headless run loop or the Qt event loop) ends itself and runs its quit steps, instead of the
// process being killed with settings not yet on disk. The handler only writes to the pipe, which is
// safe whichever thread the signal lands on.
//
//   qv::StopSignals::install();
//   poll({StopSignals::fd(), POLLIN}) ... -> end the loop
namespace qv {

class StopSignals {
public:
    StopSignals() = delete;

    // Installs the handlers (once per process); false when the pipe cannot be made.
    static bool install();
    // The pipe's read end, readable once a stop was requested; -1 before install().
    static int fd();
    // Blocks until a stop is requested (for a waiting thread).
    static void wait();
};

}  // namespace qv
