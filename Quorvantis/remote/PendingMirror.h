#pragma once
// The mirror of a feature whose model is not built yet: registered under its name and interval so
// that clients and servers agree on the parts, it sends an empty record and takes nothing over. The
// feature replaces it with its own mirror of the same name.
//
//   RemoteRegistry::registerMirror(std::make_shared<PendingMirror>("patchLearning", 10.0));
#include <nlohmann/json.hpp>  // applyRemote() drops a decoded value
#include <string>
#include <utility>

#include "Quorvantis/remote/RemoteMirror.h"
#include "Quorvantis/base/RemoteStateJSON.h"

namespace qv {

class PendingMirror : public RemoteMirror {
public:
    PendingMirror(std::string name, double interval) : name_(std::move(name)), interval_(interval) {}

    std::string remoteName() const override { return name_; }
    double remoteInterval() const override { return interval_; }
    std::string remoteSnapshot() override { return "{}"; }
    // Still only JSON counts as received.
    void applyRemote(const std::string& bytes) override { RemoteStateJSON::decode(bytes); }

private:
    std::string name_;
    double interval_;
};

}  // namespace qv
