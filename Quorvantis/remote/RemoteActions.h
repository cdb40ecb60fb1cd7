#pragma once
// The server's table of named actions that a client may ask it to run (logging out the browsers,
// switching a service, ...). A handler gets the decoded JSON payload and answers through `reply`
// once its work is done: with a result, or with the German text of its failure.
// Main queue only.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qv {

class RemoteActions {
public:
    RemoteActions() = delete;
    // result set: success; otherwise `failure` says why.
    using Reply = std::function<void(std::optional<nlohmann::json> result, const std::string& failure)>;
    using Handler = std::function<void(const nlohmann::json& payload, Reply reply)>;

    // Action name -> handler; registering under an existing name replaces the entry.
    static std::map<std::string, Handler>& handlers();
    // Runs the action; an unknown name fails with "unbekannte Aktion".
    static void run(const std::string& name, const nlohmann::json& payload, Reply reply);
};

}  // namespace qv
