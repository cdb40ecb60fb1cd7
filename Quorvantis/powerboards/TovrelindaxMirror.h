#pragma once
// The mirrored part "tovrelindax" of client mode: on a server the board store's boards without
// their histories (every second), on a client their take-over. After each apply, every board
// that still lacks a history has it fetched once with the action "tovrelindax.history"; a fetch
// that fails is started again by the next apply that still shows the board without history.
// Main queue only.
//
//   TovrelindaxMirror::registerMirror();   // both sides, at start
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Quorvantis/remote/RemoteMirror.h"

namespace qv {

class TovrelindaxStore;

class TovrelindaxMirror : public RemoteMirror, public std::enable_shared_from_this<TovrelindaxMirror> {
public:
    using Reply = std::function<void(std::optional<std::string> body, std::exception_ptr error)>;
    // Sends a named action to the server; the reply arrives later on the main queue.
    using Send = std::function<void(const std::string& action, const std::string& payload, Reply reply)>;

    static constexpr const char* name = "tovrelindax";
    static constexpr const char* historyAction = "tovrelindax.history";
    static constexpr double interval = 1.0;

    // Without `send`, requests go through RemoteClient::shared().
    explicit TovrelindaxMirror(TovrelindaxStore& store, Send send = {});

    // Registers a mirror of the shared store.
    static void registerMirror();

    std::string remoteName() const override { return name; }
    double remoteInterval() const override { return interval; }
    std::string remoteSnapshot() override;
    // Throws RemoteDecodingError before anything changes when the bytes are no board state.
    void applyRemote(const std::string& bytes) override;

    // MACs whose history was asked for and not refused; each is asked for once per process.
    const std::set<std::string>& historyRequested() const { return historyRequested_; }

private:
    void requestHistory(const std::string& mac);

    TovrelindaxStore& store_;
    Send send_;
    std::set<std::string> historyRequested_;
};

}  // namespace qv
