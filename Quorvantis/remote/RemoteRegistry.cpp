#include "Quorvantis/remote/RemoteRegistry.h"

namespace qv {

std::map<std::string, std::shared_ptr<RemoteMirror>>& RemoteRegistry::mirrors() {
    static std::map<std::string, std::shared_ptr<RemoteMirror>> table;
    return table;
}

void RemoteRegistry::registerMirror(std::shared_ptr<RemoteMirror> mirror) {
    if (!mirror) return;
    const std::string name = mirror->remoteName();
    mirrors()[name] = std::move(mirror);
}

}  // namespace qv
