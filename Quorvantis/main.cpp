// The program. A self-test option runs in a throw-away copy of the program; another option runs
// its suite or tool and ends; otherwise the program starts: with a display the Qt windows, without
// one the same services headless (the Linux server).
#include "Quorvantis/shell/CommandLineOptions.h"
#include "Quorvantis/shell/SelftestSandbox.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"

#include <QApplication>
#include <QMainWindow>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <pthread.h>

namespace {

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

int runHeadless() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::fprintf(stderr, "Quorvantis läuft ohne Bildschirm. Beenden mit SIGTERM oder Strg+C.\n");
    int sig = 0;
    sigwait(&set, &sig);
    std::fprintf(stderr, "Quorvantis beendet.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    qv::SelftestSandbox::enterIfNeeded(args);
    if (const auto status = qv::CommandLineOptions::dispatch(args, std::cerr)) {
        std::fflush(stdout);
        return *status;
    }
    if (!hasDisplay()) return runHeadless();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvantis"));
    window.setCentralWidget(new qv::NotBuiltPage(QStringLiteral("Übersicht")));
    window.resize(1200, 680);
    window.show();
    return app.exec();
}
