#include "Quorvantis/ui/shell/QtMainQueue.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>

namespace qv {

QtMainQueue::QtMainQueue() : context_(new QObject) {}

QtMainQueue::~QtMainQueue() {
    retire();
    delete context_;
}

void QtMainQueue::post(std::function<void()> work) {
    QMetaObject::invokeMethod(context_, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

TimerHandle QtMainQueue::postAfter(Clock::Duration delay, std::function<void()> work) {
    auto handle = TimerHandle::make();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(delay).count();
    const int interval = static_cast<int>(std::clamp<long long>(ms, 0, std::numeric_limits<int>::max()));
    // The timer must be created on the GUI thread, whichever thread asks.
    post([this, interval, handle, work = std::move(work)]() mutable {
        QTimer::singleShot(interval, context_, [handle, work = std::move(work)] {
            if (!handle.isCancelled()) work();
        });
    });
    return handle;
}

bool QtMainQueue::isCurrent() const { return QThread::currentThread() == context_->thread(); }

}  // namespace qv
