// The program. A self-test option runs in a throw-away copy of the program; another option runs
// its suite or tool and ends; otherwise the program starts: with a display the Qt windows, without
// one the same services headless (the Linux server).
#include "Quorvantis/shell/CommandLineOptions.h"
#include "Quorvantis/shell/HeadlessServer.h"
#include "Quorvantis/migration/LegacyMigration.h"
#include "Quorvantis/shell/PairLinkHandoff.h"
#include "Quorvantis/shell/SelftestSandbox.h"
#include "Quorvantis/ui/shell/BuiltUIOptions.h"
#include "Quorvantis/ui/shell/DesktopProgram.h"
#include "platform/RunLoopMainQueue.h"
#include "platform/UserDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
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
    qv::CommandLineOptions::registerBuiltUIOptions();
    if (const auto status = qv::CommandLineOptions::dispatch(args, std::cerr)) {
        qv::UserDefaults::standard().flush();
        std::fflush(stdout);
        return *status;
    }
    // A pairing link clicked elsewhere goes to the program that runs already.
    if (const auto status = qv::PairLinkHandoff::forwardIfRunning(args)) return *status;
    if (!hasDisplay()) return qv::HeadlessServer::run(loop);
    useLoop.reset();
    return qv::DesktopProgram::run(argc, argv);
}
