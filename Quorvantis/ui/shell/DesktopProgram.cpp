#include "Quorvantis/ui/shell/DesktopProgram.h"

#include <QApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include "Quorvantis/notify/AlarmSound.h"
#include "Quorvantis/notify/Notifier.h"
#include "Quorvantis/notify/SystemNotifications.h"
#include "Quorvantis/remote/PairLinkInbox.h"
#include "Quorvantis/shell/QuorvantisApp.h"
#include "Quorvantis/shell/StopSignals.h"
#include "Quorvantis/ui/alarms/AlarmSound.h"
#include "Quorvantis/ui/pairing/PairLinkHandler.h"
#include "Quorvantis/ui/shell/DesktopBehaviour.h"
#include "Quorvantis/ui/shell/MainWindow.h"
#include "Quorvantis/ui/shell/QtMainQueue.h"
#include "Quorvantis/ui/shell/ManualWindow.h"
#include "Quorvantis/ui/shell/NotBuiltPage.h"
#include "Quorvantis/ui/shell/SettingsWindow.h"
#include "Quorvantis/ui/shell/TrayMenu.h"
#include "Quorvantis/ui/shell/TrayNotifications.h"
#include "Quorvantis/ui/shell/WindowRegistry.h"
#include "Quorvantis/ui/shell/WindowSnapshots.h"
#include "platform/MainQueue.h"

namespace qv {

int DesktopProgram::run(int argc, char** argv) {
    QApplication qt(argc, argv);
    prepareDesktopApplication(qt);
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
        QuorvantisApp app(ProcessKind::desktop);
        app.health();  // the problem list subscribes to the engine's problems when the window is built
        MainWindow window(app.store(), &app.network(), [&app] { app.mainWindowShown(); });
        // Pairing links handed to the program open the pair sheet on the main window.
        PairLinkHandler pairLinks(PairLinkInbox::shared(), &window);
        WindowRegistry windows;
        WindowRegistry::setShared(&windows);
        windows.addExisting(QStringLiteral("main"), &window);
        windows.add(QStringLiteral("settings"), [&app](const QString&) { return new SettingsWindow(&app.network()); });
        // Windows of parts not in this build say so.
        windows.add(QStringLiteral("manual"), [](const QString&) { return new ManualWindow; });
        for (const auto& [id, title] : {std::pair{"bigscreen", "Großbild"}, std::pair{"server", "Server-Ansicht"}}) {
            windows.add(QString::fromUtf8(id), [title = QString::fromUtf8(title)](const QString&) {
                auto* page = new NotBuiltPage(title);
                page->setWindowTitle(title);
                page->resize(640, 400);
                return page;
            });
        }
        // The program stays in the tray after its last window closed; its menu leads back.
        TrayMenu tray(app.store(), notifications.available() ? notifications.icon() : nullptr,
                      [&windows] { windows.open(QStringLiteral("main")); });
        if (notifications.available()) QApplication::setQuitOnLastWindowClosed(false);
        WindowSnapshots::armFromEnvironment(window);
        window.show();
        status = qt.exec();
        app.willTerminate();
        WindowRegistry::setShared(nullptr);
    }
    SystemNotifications::install(nullptr);
    AlarmSound::setPlayer(nullptr);
    return status;
}

}  // namespace qv
