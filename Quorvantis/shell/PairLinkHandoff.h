#pragma once
// Pairing links clicked in another program. The desktop file registers the program as the handler
// of "quorvantis:" links ("Exec=quorvantis %u"), so every click starts the program with the link as
// its argument. When a program with the same data folder runs already, the start hands the link
// over through the single-instance socket and ends; otherwise the link waits for the start of the
// services. Either way it reaches the pairing-link inbox of the running program, which logs it on
// standard output: the usable link by address and Kennung (never its code), the unusable one by its
// German refusal.
//
//   if (auto status = PairLinkHandoff::forwardIfRunning(args)) return *status;   // main(), before the start
//   PairLinkHandoff::start();                                                    // start of the services
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class PairLinkHandoff {
public:
    PairLinkHandoff() = delete;

    // The first argument that is a "quorvantis:" link (scheme in any letter case), if any.
    static std::optional<std::string> linkArgument(const std::vector<std::string>& args);
    // With a link argument: 0 when a running program took it (this start ends), else nothing and
    // the link is kept for start(). Without one: nothing.
    static std::optional<int> forwardIfRunning(const std::vector<std::string>& args);
    // Listens for links of later starts (once per process) and opens the kept link.
    static void start();
    // Puts a link into the inbox and logs what the inbox made of it. Main queue.
    static void receive(const std::string& link);
};

}  // namespace qv
