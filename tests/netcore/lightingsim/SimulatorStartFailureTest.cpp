// When no socket can be opened, run() reports the system's reason and the simulator stays stopped.
#include "NetCore/net/NetError.h"
#include "NetCore/simulators/lighting/LightingSimulator.h"
#include "NetCore/simulators/lighting/MASimulator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

// Runs `attempt` in a child process that may open no further descriptor; its exit status says
// 0: NetError with the system's text and still stopped, 1: no error, 2: another error or state.
int inChildWithoutDescriptors(const std::function<int()>& attempt) {
    const pid_t child = ::fork();
    if (child == 0) {
        int result = 2;
        try {
            result = attempt();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

template <typename Simulator>
int tryToRun() {
    Simulator sim;  // its queue thread exists before the limit
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_NOFILE, &none);
    try {
        sim.run();
        return 1;
    } catch (const NetError& e) {
        const std::string text = e.what();
        const bool ok = e.kind() == NetError::Kind::socket && text.rfind("Netzwerkfehler: ", 0) == 0 &&
                        text.size() > 16 && !sim.isRunning();
        return ok ? 0 : 2;
    }
}

TEST(SimulatorStartFailure, RunFailsWithTheSystemsTextAndStaysStopped) {
    EXPECT_EQ(inChildWithoutDescriptors(tryToRun<LightingSimulator>), 0);
    EXPECT_EQ(inChildWithoutDescriptors(tryToRun<MASimulator>), 0);
}

}  // namespace
}  // namespace qv
