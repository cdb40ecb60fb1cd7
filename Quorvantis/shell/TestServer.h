#pragma once
// "--test-server PORT": this program as a headless server on the loopback address only, with its
// own settings (run it as a copy under another name) and its own data folder (QUORVANTIS_DATA), so
// that a normal instance can try the client/server protocol and the web app against it on one
// machine. Runs until the process is killed.
//
//   cp build/quorvantis build/quorvantis-test
//   QUORVANTIS_DATA=/tmp/qv-test build/quorvantis-test --test-server 18470
#include <string>

namespace qv {

class RunLoopMainQueue;

namespace TestServer {

// The refusal text of a start that may not happen, or "" when it may: no data folder, the installed
// program's own name, or a port outside 1025…65535 or 8470 (checked in this order).
std::string refusal(const char* dataFolder, const std::string& processName, const std::string& portText);

// Sets up and serves on `loop`; returns 1 on a refused start, otherwise only if the loop ends (0).
int run(const std::string& portText, RunLoopMainQueue& loop);

}  // namespace TestServer
}  // namespace qv
