#pragma once
// The operating-mode menu's rules: the entries' titles (the running mode carries "✓ "), what
// choosing a mode leads to, the texts of the two questions, and storing the new mode. The mode is
// fixed for the life of a process: a change takes effect in the new copy that Relaunch starts.
#include <optional>
#include <string>

namespace qv {

class ModeChoice {
public:
    ModeChoice() = delete;

    static constexpr const char* settingKey = "client.active";

    // "Eigenständig – dieser Rechner überwacht selbst" and "Client – nur den Server fernsteuern …",
    // the running mode's entry first marked with "✓ ".
    static std::string standaloneTitle(bool clientRunning);
    static std::string clientTitle(bool clientRunning);

    enum class Step { nothing, serverMissing, confirm };
    // Nothing for the running mode; the missing-server notice for a client switch without a server
    // address; otherwise the confirmation.
    static Step choose(bool client, bool clientRunning, const std::optional<std::string>& serverURL);

    struct Question {
        std::string message;
        std::string informative;
    };
    static Question confirmation(bool client, const std::optional<std::string>& serverURL);
    static Question serverMissing();

    // Stores the mode and writes the settings to disk at once.
    static void store(bool client);
};

}  // namespace qv
