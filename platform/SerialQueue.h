#pragma once
// A serial queue: work items run one after another, in order, on the queue's own thread.
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace qv {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();  // runs what is queued, then ends the thread
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    // An exception that escapes `work` is written to stderr; the queue goes on with the next item.
    void async(std::function<void()> work);
    // Runs the work on the queue and waits for it. Called from the queue itself, it runs inline.
    // An exception thrown by `work` reaches the caller.
    void sync(const std::function<void()>& work);
    bool isCurrent() const;

private:
    struct Shared;  // kept alive by the thread, so a queue may even be destroyed by its own work

    std::string label_;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace qv
