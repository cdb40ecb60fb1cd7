#pragma once
// The server's named actions: action name -> handler. A handler takes the request's JSON payload
// (bytes), runs on the main queue and answers once, with the answer's bytes or with an error whose
// what() is the German text the server sends back. Registering a name again replaces its handler.
// A handler refuses a payload it cannot read with RemoteDecodingError and a German reason; the
// server answers that with 400, as it does the JSON library's errors of a careless read.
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

    // How the server answers a failed action: its HTTP status and the German reason.
    struct Refusal {
        int status = 500;
        std::string reason;
        bool operator==(const Refusal&) const = default;
    };
    // 404 for an unknown action. 400 for a payload that does not read: RemoteDecodingError with
    // its own reason, or the JSON library's parse, type and range errors as "Ungültige Anfrage: …"
    // (naming the missing field where the library names it). 500 for the rest: the handler's own
    // text, or a German one in place of a standard library's English.
    static Refusal refusal(const std::string& name, std::exception_ptr error);
};

// The common command reply {"ok":true}.
struct RemoteOK {
    bool ok = true;
    std::string encode() const;
    // None when "ok" is missing or not a boolean.
    static std::optional<RemoteOK> decode(const std::string& bytes);
};

}  // namespace qv
