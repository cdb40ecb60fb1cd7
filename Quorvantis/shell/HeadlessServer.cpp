#include "Quorvantis/shell/HeadlessServer.h"

#include <cstdio>
#include <thread>

#include "Quorvantis/shell/QuorvantisApp.h"
#include "Quorvantis/shell/StopSignals.h"
#include "Quorvantis/shell/WebAppAddresses.h"
#include "platform/RunLoopMainQueue.h"

namespace qv {

int HeadlessServer::run(RunLoopMainQueue& loop) {
    if (!StopSignals::install()) {
        std::perror("pipe");
        return 1;
    }
    // The headless rows of the start-up table: first the server's administration (a staged reset
    // or restore before any store loads its settings, the admin portal), then the services.
    QuorvantisApp app(ProcessKind::headless);
    // Without windows the start of the services is the moment the main window would appear.
    app.mainWindowShown();
    std::thread waiter([&loop] {
        StopSignals::wait();
        loop.post([&loop] { loop.stop(); });
    });
    std::fprintf(stderr, "Quorvantis läuft ohne Bildschirm. Beenden mit SIGTERM oder Strg+C.\n");
    for (const auto& line : WebAppAddresses::current()) std::fprintf(stderr, "%s\n", line.c_str());
    loop.run();
    waiter.join();
    app.willTerminate();
    std::fprintf(stderr, "Quorvantis beendet.\n");
    return 0;
}

}  // namespace qv
