#pragma once
// Runs a piece of code in a child process that cannot write below one folder, so the write-failure
// paths of the file code are tested for root as well (CI runs as root, and root may write into any
// folder whatever its mode). As root the child gets a private mount namespace in which the folder
// is a read-only bind mount of itself (writes fail with EROFS; the machine's own mounts stay
// untouched); as any other user the folder's mode is set to read and search only (EACCES).
//
//   const auto run = test::runWithFolderReadOnly(dir, [&] { return tryToWrite(dir / "x"); });
//   if (!run.ready) GTEST_SKIP() << run.output;   // no namespace could be made
//   EXPECT_EQ(run.output, "...");                  // what the code returned in the child
//
// The child only hands back text; checks belong in the parent.
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

struct ReadOnlyRun {
    bool ready = false;   // the folder was read-only and `work` ran
    std::string output;   // what `work` returned, else why the folder could not be made read-only
    int expectedErrno = 0;  // EROFS or EACCES: the error a write below the folder gives
};

inline ReadOnlyRun runWithFolderReadOnly(const std::filesystem::path& folder, const std::function<std::string()>& work) {
    namespace fs = std::filesystem;
    ReadOnlyRun run;
    const bool root = ::geteuid() == 0;
    run.expectedErrno = root ? EROFS : EACCES;

    int fds[2];
    if (::pipe(fds) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {false, std::string("fork: ") + std::strerror(errno)};
    }
    if (child == 0) {
        ::close(fds[0]);
        const auto answer = [&](char mark, const std::string& text) {
            const std::string message = mark + text;
            std::size_t written = 0;
            while (written < message.size()) {
                const ssize_t n = ::write(fds[1], message.data() + written, message.size() - written);
                if (n <= 0) break;
                written += static_cast<std::size_t>(n);
            }
            ::_exit(0);
        };
        const auto failed = [&](const char* step) { answer('-', std::string(step) + ": " + std::strerror(errno)); };
        if (root) {
            // Private first, so the bind mount below never reaches the machine's own namespace.
            if (::unshare(CLONE_NEWNS) != 0) failed("unshare(CLONE_NEWNS)");
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) failed("mount --make-rprivate /");
            if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) failed("mount --bind");
            if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                failed("mount -o remount,bind,ro");
        } else {
            std::error_code ec;
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, ec);
            if (ec) answer('-', "chmod: " + ec.message());
        }
        try {
            answer('+', work());
        } catch (const std::exception& error) {
            answer('+', std::string("exception: ") + error.what());
        } catch (...) {
            answer('+', "unknown exception");
        }
    }

    ::close(fds[1]);
    std::string received;
    char buffer[4096];
    // The child's work is a few file calls; ten seconds bound a child that hangs.
    for (;;) {
        pollfd ready{fds[0], POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) {
            ::kill(child, SIGKILL);
            received = "+child did not finish within 10 s";
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!root) {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
    }
    if (received.empty()) return {false, "the child ended without an answer", run.expectedErrno};
    run.ready = received[0] == '+';
    run.output = received.substr(1);
    return run;
}

}  // namespace qv::test
