#pragma once
// One mirrored state part of client mode: on a server it yields a snapshot of its state, on a client
// it takes over the state received from the server.
#include <string>

namespace qv {

class RemoteMirror {
public:
    virtual ~RemoteMirror() = default;

    // Lower-case words, dotted where there are several; the key under which the part is registered.
    virtual std::string remoteName() const = 0;
    // Seconds the client waits after a fetch before it asks for this part again.
    virtual double remoteInterval() const = 0;
    // The part's current state as JSON bytes. May throw.
    virtual std::string remoteSnapshot() = 0;
    // Takes over a state received from the server. May throw; then nothing is applied.
    virtual void applyRemote(const std::string& bytes) = 0;
};

}  // namespace qv
