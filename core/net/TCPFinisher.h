#pragma once
// One background thread that finishes answers for the servers: it writes each answer (and an
// optional file body) to its non-blocking socket, half-closes it, drains the peer's remaining
// input for a while and closes, all in one poll loop. A client that reads slowly or never takes
// one entry of the poll set, not a worker thread.
//
//   TCPWire::finisher().finish(fd, response.serialized(), fileFd, limits, [slot] { slot.release(); });
#include "core/net/TCPWire.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qv {

class TCPFinisher {
public:
    TCPFinisher();
    ~TCPFinisher();
    TCPFinisher(const TCPFinisher&) = delete;
    TCPFinisher& operator=(const TCPFinisher&) = delete;

    // Takes over the connected socket `fd` and the open file `file` (-1 for none, else its
    // contents follow `bytes`) and returns at once. Both descriptors are closed when the entry
    // ends, whatever the outcome; then `done` runs once, on the finisher thread. `sent` runs once
    // when every byte is written and the write side is shut, before the drain (not at all when the
    // answer is cut short); it may run on the calling thread.
    void finish(int fd, std::vector<std::uint8_t> bytes, int file, TCPWire::Limits limits,
                std::function<void()> done = {}, std::function<void()> sent = {});
    // Most sockets draining at once: beyond it the one whose drain began first is closed early.
    // Their answers are complete; this only bounds the descriptors held for peers that never close.
    static constexpr std::size_t maxDraining = 256;
    // Entries handed over and not yet ended.
    int pending() const;

    struct Entry;  // one answer being finished

private:
    void run();
    void endEntry(Entry& e);  // closes both descriptors, counts down, calls `done`

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<Entry>> incoming_;
    bool started_ = false;
    int wake_[2] = {-1, -1};
    int active_ = 0;
};

}  // namespace qv
