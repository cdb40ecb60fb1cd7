#include "NetCore/interfaces/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace qv {

namespace {

using SteadyClock = std::chrono::steady_clock;

int millisecondsLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Closes a descriptor once, on every path out of run().
struct Descriptor {
    int fd = -1;
    ~Descriptor() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool actionsReady = false, attributesReady = false;
    ~SpawnSetup() {
        if (actionsReady) posix_spawn_file_actions_destroy(&actions);
        if (attributesReady) posix_spawnattr_destroy(&attributes);
    }
};

void recordExit(ProcessRunner::Result& result, int status) {
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
}

// Waits for the child until the deadline; false when it is still running then.
bool reapBefore(pid_t pid, SteadyClock::time_point deadline, ProcessRunner::Result& result) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            recordExit(result, status);
            return true;
        }
        if (done < 0 && errno != EINTR) return true;  // not our child any more: nothing left to reap
        if (SteadyClock::now() >= deadline) return false;
        const timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

void killAndReap(pid_t pid, ProcessRunner::Result& result) {
    // The child leads its own process group: this also ends helpers it started that may hold the pipe.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (done == pid) recordExit(result, status);
}

}  // namespace

ProcessRunner::Result ProcessRunner::run(const std::string& path, const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds timeout, bool withStandardError) {
    Result result;
    const auto deadline = SteadyClock::now() + timeout;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return result;
    Descriptor readEnd{fds[0]}, writeEnd{fds[1]};

    SpawnSetup setup;
    if (posix_spawn_file_actions_init(&setup.actions) != 0) return result;
    setup.actionsReady = true;
    if (posix_spawnattr_init(&setup.attributes) != 0) return result;
    setup.attributesReady = true;

    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.fd, STDOUT_FILENO);
    if (withStandardError) posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.fd, STDERR_FILENO);
    else posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // Own process group, default signal handling and an empty signal mask, whatever the caller set.
    sigset_t defaults, empty;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setsigmask(&setup.attributes, &empty);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ) != 0) {
        return result;
    }
    result.started = true;
    result.pid = pid;
    writeEnd.reset();  // only the child writes; its exit then ends our reading

    char buffer[65536];
    bool ended = false;
    while (!ended) {
        const int wait = millisecondsLeft(deadline);
        if (wait == 0) break;
        pollfd watch{readEnd.fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // time-out: checked at the top
        const ssize_t got = ::read(readEnd.fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {
            ended = true;
            break;
        }
        const std::size_t room = outputLimit - std::min(outputLimit, result.output.size());
        result.output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
    }
    readEnd.reset();

    // A program that has closed its output is about to end: give it a moment even at the deadline.
    const auto reapDeadline = std::max(deadline, SteadyClock::now() + std::chrono::milliseconds(50));
    if (!ended || !reapBefore(pid, reapDeadline, result)) {
        result.timedOut = true;
        killAndReap(pid, result);
    }
    return result;
}

}  // namespace qv
