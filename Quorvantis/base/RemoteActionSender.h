#pragma once
// How a client hands a named command with a JSON payload to its server: the client's remote layer
// installs a sender that starts the command in the background and returns at once; the caller
// learns nothing of the outcome. Without an installed sender a command goes nowhere.
// Main queue only.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace qv {
inline namespace alarms {

class RemoteActionSender {
public:
    virtual ~RemoteActionSender() = default;
    virtual void send(const std::string& name, const nlohmann::json& payload) = 0;

    static RemoteActionSender* installed();
    static void install(RemoteActionSender* sender);
};

}  // namespace alarms
}  // namespace qv
