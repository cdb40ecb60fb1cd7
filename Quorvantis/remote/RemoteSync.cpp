#include "Quorvantis/remote/RemoteSync.h"

#include <atomic>

namespace qv {

namespace {
std::atomic<bool> syncedFlag{false};
std::atomic<bool> applyingFlag{false};
std::atomic<std::uint64_t> refreshCount{0};
}  // namespace

bool RemoteSync::synced() { return syncedFlag.load(); }
void RemoteSync::setSynced(bool value) { syncedFlag.store(value); }
bool RemoteSync::applying() { return applyingFlag.load(); }
void RemoteSync::setApplying(bool value) { applyingFlag.store(value); }
void RemoteSync::refreshSoon() { refreshCount.fetch_add(1); }
std::uint64_t RemoteSync::refreshRequests() { return refreshCount.load(); }

ScopedRemoteApplying::ScopedRemoteApplying() : previous_(RemoteSync::applying()) { RemoteSync::setApplying(true); }
ScopedRemoteApplying::~ScopedRemoteApplying() { RemoteSync::setApplying(previous_); }

}  // namespace qv
