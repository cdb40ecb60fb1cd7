#pragma once
// What the parts of RemoteServer share between their sources: the attached trust services.
// Main queue.
namespace qv {

class TrustServices;

namespace RemoteServerState {

// Null until RemoteServer::attach (and in client mode, where no server side runs).
TrustServices* trust();

}  // namespace RemoteServerState
}  // namespace qv
