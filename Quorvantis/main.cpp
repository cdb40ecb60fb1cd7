// The program. A self-test option runs in a throw-away copy of the program; another option runs
// its suite or tool and ends; otherwise the program starts: with a display the Qt windows, without
// one the same services headless (the Linux server).
#include "Quorvantis/shell/CommandLineOptions.h"
#include "Quorvantis/shell/LegacyMigration.h"
#include "Quorvantis/shell/SelftestSandbox.h"
#include "Quorvantis/notify/AlarmSound.h"
#include "Quorvantis/notify/Notifier.h"
#include "Quorvantis/notify/SystemNotifications.h"
#include "Quorvantis/ui/alarms/AlarmSound.h"
#include "Quorvantis/ui/shell/MainWindow.h"
#include "Quorvantis/ui/shell/QtMainQueue.h"
#include "Quorvantis/ui/shell/TrayNotifications.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

#include <QApplication>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

int stopPipe[2] = {-1, -1};

void requestStop(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(stopPipe[1], &byte, 1);
}

// Runs the services on the main run loop until SIGTERM or SIGINT. The handler only writes to a
// pipe (whichever thread the signal lands on); a small thread turns that into a stop of the loop.
int runHeadless(qv::RunLoopMainQueue& loop) {
    if (::pipe2(stopPipe, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::thread waiter([&loop] {
        char byte;
        while (::read(stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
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
    // Alarms sound and notify only in the desktop program; headless they are silent.
    qv::DesktopAlarmSound sound;
    qv::AlarmSound::setPlayer(&sound);
    qv::TrayNotifications notifications;
    qv::SystemNotifications::install(&notifications);
    qv::Notifier::requestAuthorization();
    qv::MainWindow window;
    window.show();
    const int status = app.exec();
    qv::SystemNotifications::install(nullptr);
    qv::AlarmSound::setPlayer(nullptr);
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
    // The predecessor's settings and data folder are taken over before anything reads them.
    qv::LegacyMigration::run();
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
