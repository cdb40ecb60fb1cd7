#pragma once
// A local socket through which a second start of the program hands a short message (a pairing
// link) to the program that already runs with the same data folder. The socket lives in Linux's
// abstract namespace (no file to go stale), named after the user and the data folder; both ends
// check through SO_PEERCRED that the other end runs as the same user, so no other user can plant
// or read a message.
//
//   SingleInstanceSocket::Listener listener([](std::string text) { ... });  // first program, main queue
//   bool delivered = SingleInstanceSocket::send(link);                     // second start
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace qv {

class SingleInstanceSocket {
public:
    SingleInstanceSocket() = delete;

    static constexpr std::size_t maxMessage = 4096;  // a pairing link is far shorter
    static constexpr std::chrono::milliseconds timeout{2000};

    // The abstract name (without its leading NUL): "quorvantis-<uid>-<16 hex of the data folder's digest>".
    static std::string name();

    // Hands one line to the running program and waits for its receipt: false when none runs, it
    // runs as another user, or it did not take the message within the time-out.
    static bool send(const std::string& message);
    // The same to the program listening under `name`.
    static bool sendTo(const std::string& name, const std::string& message);

    // Takes messages on a thread of its own and hands each to `received` on the main queue. Does
    // nothing when another program holds the name already (`listening()` is then false).
    class Listener {
    public:
        explicit Listener(std::function<void(std::string)> received);
        ~Listener();
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;
        bool listening() const { return fd_ >= 0; }

    private:
        void serve();
        void answer(int connection);

        std::function<void(std::string)> received_;
        int fd_ = -1;
        int wake_[2] = {-1, -1};
        std::thread thread_;
    };
};

}  // namespace qv
