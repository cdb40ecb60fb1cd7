#pragma once
// The main queue of the desktop program: work runs on Qt's GUI thread through its event loop.
#include "platform/MainQueue.h"

#include <QObject>

namespace qv {

class QtMainQueue final : public MainQueue {
public:
    // Create on the GUI thread after the QApplication exists.
    QtMainQueue();
    ~QtMainQueue() override;

    void post(std::function<void()> work) override;
    TimerHandle postAfter(Clock::Duration delay, std::function<void()> work) override;
    bool isCurrent() const override;

private:
    QObject* context_;  // lives on the GUI thread; work is delivered through it
};

}  // namespace qv
