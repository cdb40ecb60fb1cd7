#include "Quorvantis/meters/PollLoop.h"

#include <algorithm>
#include <cmath>

#include "Quorvantis/meters/DeviceMonitor.h"
#include "Quorvantis/meters/JanitzaCycle.h"
#include "core/modbus/JanitzaMinMax.h"
#include "core/modbus/ModbusTransport.h"
#include "core/profiles/DeviceProfile.h"
#include "core/profiles/ProfileReader.h"
#include "platform/SerialQueue.h"

namespace qv {

struct PollLoop::JanitzaOutcome {
    JanitzaCycle::Result result;
};

struct PollLoop::GenericOutcome {
    MeterValues values;
    bool ok = false;
    std::string errorText;
};

namespace {

// The queue travels with its work item, so that the last reference to it is never dropped on the
// main queue while an exchange runs (dropping it there would wait for the exchange).
void submit(const std::shared_ptr<SerialQueue>& queue, std::function<void()> work) {
    queue->async([queue, work = std::move(work)] { work(); });
}

}  // namespace

PollLoop::PollLoop(Setup setup) : setup_(std::move(setup)) {}
PollLoop::~PollLoop() { timer_.cancel(); }

std::shared_ptr<PollLoop> PollLoop::start(Setup setup) {
    std::shared_ptr<PollLoop> loop(new PollLoop(std::move(setup)));
    std::weak_ptr<PollLoop> weak = loop;
    mainQueue().post([weak] {
        if (auto self = weak.lock()) {
            if (self->cancelled_) return;
            self->cycleStart_ = clock().monotonicNow();
            self->beginCycle();
        }
    });
    return loop;
}

void PollLoop::cancel() {
    cancelled_ = true;
    timer_.cancel();
}

double PollLoop::clampInterval(double pollInterval) {
    if (!(pollInterval >= minInterval)) return minInterval;
    return std::min(pollInterval, maxInterval);
}

double PollLoop::backoff(int failedInRow, double interval) {
    const double factor = std::ldexp(1.0, std::min(std::max(failedInRow, 0), backoffCap));
    return std::min(factor * interval, std::max(interval, backoffCeiling));
}

double PollLoop::elapsed() const { return toSeconds(clock().monotonicNow() - cycleStart_); }

void PollLoop::beginCycle() {
    std::weak_ptr<PollLoop> weak = weak_from_this();
    auto transport = setup_.transport;
    if (setup_.profile) {
        auto profile = setup_.profile;
        submit(setup_.queue, [weak, transport, profile] {
            auto outcome = std::make_shared<GenericOutcome>();
            try {
                outcome->values = ProfileReader::read(*profile, *transport);
                outcome->ok = true;
            } catch (const std::exception& error) {
                outcome->errorText = error.what();
            } catch (...) {
                outcome->errorText = "Unbekannter Fehler";
            }
            mainQueue().post([weak, outcome] {
                if (auto self = weak.lock()) self->finishGeneric(*outcome);
            });
        });
        return;
    }

    JanitzaCycle::Plan plan;
    auto monitor = setup_.monitor.lock();
    cycleReadsIdentity_ = failedIdentity_ < identityAttempts && cycle_ % identityEvery == 1;
    plan.readIdentity = cycleReadsIdentity_;
    plan.readMinMax = cycle_ % minMaxEvery == 1 || (monitor && monitor->refreshDeviceMinMax_);
    plan.unsupported = unsupported_;
    submit(setup_.queue, [weak, transport, plan] {
        auto outcome = std::make_shared<JanitzaOutcome>();
        outcome->result = JanitzaCycle::run(*transport, plan);
        mainQueue().post([weak, outcome] {
            if (auto self = weak.lock()) self->finishJanitza(*outcome);
        });
    });
}

void PollLoop::finishJanitza(const JanitzaOutcome& outcome) {
    if (cancelled_) return;
    const auto& r = outcome.result;
    if (!r.ok()) {
        failed(r.mainErrorText);
        return;
    }
    auto monitor = setup_.monitor.lock();
    if (cycleReadsIdentity_) {
        failedIdentity_ = r.identityFailed ? failedIdentity_ + 1 : identityAttempts;
        if (monitor && (r.serial || r.release || setup_.modelHint))
            monitor->identity_ = MeterIdentity{r.serial, r.release, setup_.modelHint};
    }
    unsupported_ = r.unsupported;
    if (r.minMaxRead && monitor) {
        monitor->refreshDeviceMinMax_ = false;
        if (!r.minMaxValues.empty()) monitor->deviceMinMax_ = JanitzaMinMax::assemble(r.minMaxValues, r.minMaxTimes);
    }
    if (monitor) monitor->applyValues(JanitzaCycle::values(r), clock().now(), elapsed());
    if (cancelled_) return;  // a consumer of the sample stopped the meter
    failedInRow_ = 0;
    sleep(std::max(setup_.interval - elapsed(), minSleep));
}

void PollLoop::finishGeneric(const GenericOutcome& outcome) {
    if (cancelled_) return;
    if (!outcome.ok) {
        failed(outcome.errorText);
        return;
    }
    if (auto monitor = setup_.monitor.lock()) monitor->applyValues(outcome.values, clock().now(), elapsed());
    if (cancelled_) return;
    failedInRow_ = 0;
    sleep(std::max(setup_.interval - elapsed(), minSleep));
}

void PollLoop::failed(const std::string& text) {
    if (auto monitor = setup_.monitor.lock()) monitor->fail(text);
    if (cancelled_) return;  // the alarm engine's callbacks may have stopped the meter
    ++failedInRow_;
    sleep(std::max(backoff(failedInRow_, setup_.interval) - elapsed(), minSleep));
}

void PollLoop::sleep(double seconds) {
    std::weak_ptr<PollLoop> weak = weak_from_this();
    timer_ = mainQueue().postAfter(fromSeconds(seconds), [weak] {
        if (auto self = weak.lock()) self->next();
    });
}

void PollLoop::next() {
    if (cancelled_) return;
    ++cycle_;
    cycleStart_ = clock().monotonicNow();
    beginCycle();
}

}  // namespace qv
