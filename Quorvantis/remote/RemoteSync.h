#pragma once
// The client's synchronisation flags, set by the client's poll loop on the main queue.
#include <cstdint>

namespace qv {

class RemoteSync {
public:
    RemoteSync() = delete;

    // True once the first complete synchronisation with the server has finished.
    static bool synced();
    static void setSynced(bool value);
    // True while a received snapshot is handed to a mirror's applyRemote().
    static bool applying();
    static void setApplying(bool value);

    // Marks every registered mirror as due now, so the next poll fetches all of them at once.
    static void refreshSoon();
    // How often refreshSoon() was asked for; the poll loop compares it with the count it last saw.
    static std::uint64_t refreshRequests();
};

// Sets RemoteSync::applying for its lifetime.
class ScopedRemoteApplying {
public:
    ScopedRemoteApplying();
    ~ScopedRemoteApplying();
    ScopedRemoteApplying(const ScopedRemoteApplying&) = delete;
    ScopedRemoteApplying& operator=(const ScopedRemoteApplying&) = delete;

private:
    bool previous_;
};

}  // namespace qv
