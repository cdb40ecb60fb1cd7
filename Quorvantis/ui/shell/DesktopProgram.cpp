#include "Quorvantis/ui/shell/DesktopProgram.h"

#include <QApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include "Quorvantis/notify/AlarmSound.h"
#include "Quorvantis/notify/Notifier.h"
#include "Quorvantis/notify/SystemNotifications.h"
#include "Quorvantis/shell/QuorvantisApp.h"
#include "Quorvantis/shell/StopSignals.h"
#include "Quorvantis/ui/alarms/AlarmSound.h"
#include "Quorvantis/ui/shell/MainWindow.h"
#include "Quorvantis/ui/shell/QtMainQueue.h"
#include "Quorvantis/ui/shell/TrayNotifications.h"
#include "Quorvantis/ui/shell/WindowSnapshots.h"
#include "platform/MainQueue.h"

namespace qv {

int DesktopProgram::run(int argc, char** argv) {
    QApplication qt(argc, argv);
    QtMainQueue queue;
    ScopedMainQueue useQueue(queue);

    // A stop signal ends the event loop like the window system's quit, so the quit steps run.
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (StopSignals::install()) {
        stopNotifier = std::make_unique<QSocketNotifier>(StopSignals::fd(), QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &qt, [] {
            char byte;
            while (::read(StopSignals::fd(), &byte, 1) > 0) {
            }
            QApplication::quit();
        });
    }

    // Alarms sound and notify only in the desktop program; headless they are silent.
    DesktopAlarmSound sound;
    AlarmSound::setPlayer(&sound);
    TrayNotifications notifications;
    SystemNotifications::install(&notifications);
    Notifier::requestAuthorization();

    int status = 0;
    {
        QuorvantisApp app;
        MainWindow window(app.store(), [&app] { app.mainWindowShown(); });
        WindowSnapshots::armFromEnvironment(window);
        window.show();
        status = qt.exec();
        app.willTerminate();
    }
    SystemNotifications::install(nullptr);
    AlarmSound::setPlayer(nullptr);
    return status;
}

}  // namespace qv
