// The program. A self-test option runs in a throw-away copy of the program; another option runs
// its suite or tool and ends; otherwise the program starts: with a display the Qt windows, without
// one the same services headless (the Linux server).
#include "Quorvantis/shell/CommandLineOptions.h"
#include "Quorvantis/shell/SelftestSandbox.h"
#include "Quorvantis/ui/shell/MainWindow.h"
#include "Quorvantis/ui/shell/QtMainQueue.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Runs the services on the main run loop until SIGTERM or SIGINT.
int runHeadless(qv::RunLoopMainQueue& loop) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked in every thread started from here on; one thread takes them and stops the loop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread waiter([&loop, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        loop.post([&loop] { loop.stop(); });
    });
    std::fprintf(stderr, "Quorvantis läuft ohne Bildschirm. Beenden mit SIGTERM oder Strg+C.\n");
    loop.run();
    waiter.join();
    qv::UserDefaults::standard().flush();
    std::fprintf(stderr, "Quorvantis beendet.\n");
    return 0;
}

int runDesktop(int argc, char** argv) {
    QApplication app(argc, argv);
    qv::QtMainQueue queue;
    qv::ScopedMainQueue useQueue(queue);
    qv::MainWindow window;
    window.show();
    const int status = app.exec();
    qv::UserDefaults::standard().flush();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    qv::SelftestSandbox::enterIfNeeded(args);

    // Options and the headless server run their work on this thread's run loop.
    qv::RunLoopMainQueue loop;
    std::optional<qv::ScopedMainQueue> useLoop(std::in_place, loop);
    qv::CommandLineOptions::registerBuiltOptions();
    if (const auto status = qv::CommandLineOptions::dispatch(args, std::cerr)) {
        qv::UserDefaults::standard().flush();
        std::fflush(stdout);
        return *status;
    }
    if (!hasDisplay()) return runHeadless(loop);
    useLoop.reset();
    return runDesktop(argc, argv);
}
