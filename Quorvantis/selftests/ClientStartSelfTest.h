#pragma once
// Proves two promises of client mode on a machine that has a configuration of its own: a fresh
// start as client loads neither its own network, power-board nor health configuration into the live
// models, and nothing it changes locally reaches the server before the first full synchronisation.
// "--selftest-clientstart" (run) starts the program again with "--selftest-clientstart-child"
// (child), which gets its settings only through its command line; each runs in its own sandbox.
#include <string>
#include <vector>

namespace qv {

class RunLoopMainQueue;

class ClientStartSelfTest {
public:
    ClientStartSelfTest() = delete;

    // True when the child ended with 0 and printed "ALLES OK".
    static bool run();
    // The child: `args` are the "-key value" pairs after its option.
    static bool child(const std::vector<std::string>& args, RunLoopMainQueue& loop);
    // The child's command line (without the program path).
    static std::vector<std::string> childArguments(const std::string& networkJSON);
};

}  // namespace qv
