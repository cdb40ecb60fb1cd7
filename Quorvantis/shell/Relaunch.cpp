#include "Quorvantis/shell/Relaunch.h"

#include <filesystem>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace qv {

namespace {

// One word for the shell, whatever it holds.
std::string relaunchQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string Relaunch::script(pid_t pid, const std::string& executable, const std::vector<std::string>& arguments) {
    std::string command = "while kill -0 " + std::to_string(pid) + " 2>/dev/null; do sleep 0.2; done; exec " +
                          relaunchQuoted(executable);
    for (const auto& argument : arguments) command += " " + relaunchQuoted(argument);
    return command;
}

bool Relaunch::afterExit(const std::vector<std::string>& arguments) {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return false;
    const auto command = script(::getpid(), executable.string(), arguments);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so that the end of ours does not take it along.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    const int status = posix_spawn(&child, "/bin/sh", nullptr, &attributes, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    return status == 0;
}

}  // namespace qv
