#pragma once
// Runs a program with arguments (no shell) and captures its standard output within a time-out.
// Standard input is the null device; standard error too, unless the caller wants it in the output. The child runs in its own process group;
// on time-out that group is killed. The child is always reaped before run() returns.
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qv {

class ProcessRunner {
public:
    struct Result {
        bool started = false;         // false: the program could not be started (missing, not executable)
        bool timedOut = false;        // the output did not end, or the program did not exit, in time
        std::optional<int> exitCode;  // set when the program exited normally
        pid_t pid = 0;                // the child's id (already reaped); 0 when not started
        std::string output;           // standard output, at most outputLimit bytes
    };

    // Output beyond this many bytes is read and dropped, so a chatty program cannot block or fill memory.
    static constexpr std::size_t outputLimit = 16 * 1024 * 1024;

    // path: the program's full path (no search in PATH); arguments: without the program name.
    // withStandardError: both streams go to one pipe, so the output holds the program's complaints.
    static Result run(const std::string& path, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout, bool withStandardError = false);
};

}  // namespace qv
