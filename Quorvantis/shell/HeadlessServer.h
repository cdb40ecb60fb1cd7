#pragma once
// The program without a display (the Linux server): the application's services on the main run
// loop until SIGTERM, SIGINT or SIGHUP, then its quit steps.
namespace qv {

class RunLoopMainQueue;

class HeadlessServer {
public:
    HeadlessServer() = delete;

    // Returns the process's exit status.
    static int run(RunLoopMainQueue& loop);
};

}  // namespace qv
