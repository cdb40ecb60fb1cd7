#pragma once
// Read readiness of one descriptor, delivered onto a serial queue: whenever the descriptor becomes
// readable the handler runs on the queue; readiness is watched again only after the handler
// returned, so one handler call runs at a time and a handler that leaves data waiting is called
// again at once. One process-wide epoll thread watches all sources.
#include <functional>
#include <memory>

namespace qv {

class SerialQueue;

class ReadSource {
public:
    // What a handler call may touch: the descriptor, and only while the source is not cancelled,
    // so that a descriptor closed (and its number reused) after cancel() is never read.
    class Tap {
    public:
        // Runs `use` with the descriptor and answers true, or answers false once cancelled.
        virtual bool withDescriptor(const std::function<void(int fd)>& use) = 0;
        virtual bool cancelled() const = 0;

    protected:
        ~Tap() = default;
    };
    using Handler = std::function<void(Tap&)>;

    // Starts watching at once. The descriptor stays the caller's; it must stay open until
    // cancel() returned. The source keeps the queue only weakly: its owner decides its lifetime.
    ReadSource(int fd, const std::shared_ptr<SerialQueue>& queue, Handler handler);
    ~ReadSource();  // cancels
    ReadSource(const ReadSource&) = delete;
    ReadSource& operator=(const ReadSource&) = delete;

    // No handler call starts after this returns (one already running finishes). Any thread, also
    // the handler itself; any number of times.
    void cancel();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace qv
