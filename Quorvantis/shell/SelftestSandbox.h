#pragma once
// Self-tests write settings and data files. So that they never touch the user's real settings
// domain, keychain or data folder, a self-test option makes the program run a throw-away copy of
// itself under a random name (the settings domain is the executable's name), wait for it, remove
// everything the copy left behind and exit with the copy's status.
#include <map>
#include <string>
#include <vector>

namespace qv::SelftestSandbox {

// True when an argument after the program path begins with "--selftest" or "--probe-".
bool wanted(const std::vector<std::string>& args);

// Returns when the program is to run in this process (no self-test, or this is the copy, or shared
// mode); otherwise runs the copy and exits the process with its status.
void enterIfNeeded(const std::vector<std::string>& args);

// Starts the program with exactly these arguments (without the program path) and environment,
// passes SIGTERM, SIGINT and SIGHUP on to it (SIGALRM becomes SIGKILL), waits and returns its exit
// code, 128 + signal number when it was killed, or 3 when it could not be started or waited for.
int run(const std::string& path, const std::vector<std::string>& args,
        const std::map<std::string, std::string>& env);

// "QuorvantisSelftest-" and eight upper-case hexadecimal digits.
std::string makeRunName(const std::string& prefix = "QuorvantisSelftest-");

}  // namespace qv::SelftestSandbox
