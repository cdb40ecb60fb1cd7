#pragma once
// The process-wide table of mirrored state parts, filled by the feature registrations at start.
// Main queue only.
#include <map>
#include <memory>
#include <string>

#include "Quorvantis/remote/RemoteMirror.h"

namespace qv {

class RemoteRegistry {
public:
    RemoteRegistry() = delete;

    // Mirror name -> mirror; registering under an existing name replaces the entry.
    static std::map<std::string, std::shared_ptr<RemoteMirror>>& mirrors();
    static void registerMirror(std::shared_ptr<RemoteMirror> mirror);
};

}  // namespace qv
