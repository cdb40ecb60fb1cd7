#pragma once
// The state behind a client's universe grid: it asks the server for one universe over and over
// while the view is on screen and the application in the foreground, keeps the last answer with
// the universe it belongs to, and says in a note what is going on. Main queue only; the waits are
// delays on the main queue, so they follow qv::clock().
//
//   qv::RemoteDMXLoop loop(key);                   // asks the remote client's server
//   loop.changed = [&] { redraw(loop.view(qv::clock().now())); };
//   loop.show(true);                               // on screen, application active: polling starts
//   loop.setAppActive(false);                      // to the background: polling stops, a note says so
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorvantis/dmx/DMXRemote.h"
#include "Quorvantis/network/DMXGridFeed.h"
#include "Quorvantis/network/UniverseRecords.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

namespace qv {

class RemoteDMXLoop {
public:
    using Fetch = std::function<void(const UniverseKey&, const std::optional<std::string>& source,
                                      std::function<void(DMXRemote::Result)> done)>;
    // Where answers come from; the remote client's server unless a test hands in its own.
    struct Server {
        Fetch fetch;
        std::function<bool()> offers;
    };
    static Server remoteClient();

    static constexpr double waitAfterAnswer = 0.22;  // seconds
    static constexpr double waitAfterFailure = 1.0;  // seconds
    static inline const std::string loadingNote = "Hole die Werte vom Server …";
    static inline const std::string pausedNote = "Pausiert – Quorvantis ist im Hintergrund";
    static inline const std::string updateNote = "Server kann das noch nicht (Update nötig)";
    static inline const std::string failurePrefix = "Server: ";

    explicit RemoteDMXLoop(UniverseKey key, Server server = remoteClient());
    ~RemoteDMXLoop();
    RemoteDMXLoop(const RemoteDMXLoop&) = delete;
    RemoteDMXLoop& operator=(const RemoteDMXLoop&) = delete;

    // Each change that alters the task's identity restarts it; an answer of the task it replaces
    // is dropped.
    void setKey(const UniverseKey& key);
    void setSourceID(std::optional<std::string> id);
    void setAppActive(bool active);
    // The view came on screen: takes the application's state (no state known counts as active)
    // and starts the task. hide() stops it; state is kept.
    void show(std::optional<bool> appActive);
    void hide();

    const UniverseKey& key() const { return key_; }
    const std::optional<std::string>& sourceID() const { return sourceID_; }
    bool appActive() const { return appActive_; }
    bool shown() const { return shown_; }
    // Key text, "|", the sender id (empty when none) and "|pause" while in the background.
    std::string taskIdentifier() const;

    // What the grid shows: the last answer (when it belongs to the shown universe) as a feed made
    // at `now`, and the note; before any answer for this universe no feed and the loading note.
    struct View {
        std::optional<DMXGridFeed> feed;
        std::optional<std::string> note;
        bool operator==(const View&) const = default;
    };
    View view(Clock::WallTime now) const;

    const std::optional<DMXRemote::Reply>& reply() const { return reply_; }
    const std::string& replyKey() const { return replyKey_; }
    const std::optional<std::string>& note() const { return note_; }
    bool requestInFlight() const { return inFlight_; }

    // Called on the main queue after reply, replyKey or note changed.
    std::function<void()> changed;

private:
    void restart();
    void cancel();
    void runTask();
    void request(std::uint64_t task);
    void answered(std::uint64_t task, DMXRemote::Result result);
    void notify();

    UniverseKey key_;
    Server server_;
    std::optional<std::string> sourceID_;
    bool appActive_ = true;
    bool shown_ = false;

    std::optional<DMXRemote::Reply> reply_;
    std::string replyKey_;
    std::optional<std::string> note_;

    std::optional<std::string> running_;  // identity of the running task
    std::uint64_t task_ = 0;              // bumped on every cancellation; stale answers compare unequal
    bool inFlight_ = false;
    TimerHandle wait_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace qv
