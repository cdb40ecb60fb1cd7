#include "Quorvantis/energy/EnergyWork.h"

#include <utility>

#include "Quorvantis/energy/EnergySeries.h"
#include "platform/MainQueue.h"
#include "platform/WorkerPool.h"

namespace qv {

namespace {
struct EnergyWorkGate {
    bool running = false;
    std::deque<std::pair<EnergyWork::Job, EnergyWork::Finished>> waiting;
};
EnergyWorkGate& energyWorkGate() {
    static EnergyWorkGate gate;
    return gate;
}
}  // namespace

bool EnergyWork::running() { return energyWorkGate().running; }
std::size_t EnergyWork::waiting() { return energyWorkGate().waiting.size(); }

void EnergyWork::runJob(Job job, Finished finished) {
    auto& gate = energyWorkGate();
    if (gate.running) {
        if (gate.waiting.size() >= waitingLimit) {
            finished(std::make_exception_ptr(EnergySeriesError(EnergySeriesError::Kind::busy)));
            return;
        }
        gate.waiting.emplace_back(std::move(job), std::move(finished));
        return;
    }
    start(std::move(job), std::move(finished));
}

void EnergyWork::start(Job job, Finished finished) {
    energyWorkGate().running = true;
    globalQueue().async([job = std::move(job), finished = std::move(finished)]() mutable {
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        mainQueue().post([finished = std::move(finished), error] {
            // The gate passes straight to the next caller, so nobody arriving now overtakes it.
            next();
            finished(error);
        });
    });
}

void EnergyWork::next() {
    auto& gate = energyWorkGate();
    if (gate.waiting.empty()) {
        gate.running = false;
        return;
    }
    auto [job, finished] = std::move(gate.waiting.front());
    gate.waiting.pop_front();
    start(std::move(job), std::move(finished));
}

}  // namespace qv
