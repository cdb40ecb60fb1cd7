#pragma once
// Starts a new copy of this program once the running one has ended: a detached shell waits for
// our process id to disappear, then runs the same executable with the same arguments. The caller
// ends the process right after.
#include <string>
#include <vector>

#include <sys/types.h>

namespace qv {

class Relaunch {
public:
    Relaunch() = delete;

    // The shell script that waits for `pid` and then runs the program; arguments are quoted.
    static std::string script(pid_t pid, const std::string& executable, const std::vector<std::string>& arguments);
    // Starts the waiting shell; false when it could not be started.
    static bool afterExit(const std::vector<std::string>& arguments);
};

}  // namespace qv
