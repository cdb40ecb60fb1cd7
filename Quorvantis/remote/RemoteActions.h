#pragma once
// The server's named actions: action name -> handler. A handler takes the request's JSON payload
// (bytes), runs on the main queue and answers once, with the answer's bytes or with an error whose
// what() is the German text the server sends back. Registering a name again replaces its handler.
//
//   qv::RemoteActions::handlers()["meter.connect"] = [](const std::string& payload, auto answer) { ... };
//   qv::RemoteActions::handle("meter.connect", payload, [](auto bytes, auto error) { ... });
#include <exception>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace qv {

class RemoteActions {
public:
    RemoteActions() = delete;

    using Answer = std::function<void(std::optional<std::string> bytes, std::exception_ptr error)>;
    using Handler = std::function<void(const std::string& payload, Answer answer)>;

    static std::map<std::string, Handler>& handlers();
    // Runs the named handler; without one the answer is an UnknownAction error.
    static void handle(const std::string& name, const std::string& payload, Answer answer);

    // Client side: starts the command on the server and returns at once. The value is written with
    // RemoteStateJSON (an empty payload when that fails); a failure becomes the remote client's last
    // error, "<name>: <text>", with the source `action`. Any thread.
    static void send(const std::string& name, const nlohmann::json& value);

    class UnknownAction : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
};

// The common command reply {"ok":true}.
struct RemoteOK {
    bool ok = true;
    std::string encode() const;
    // None when "ok" is missing or not a boolean.
    static std::optional<RemoteOK> decode(const std::string& bytes);
};

}  // namespace qv
