#include "Quorvantis/power/TovrelindaxHealthEngine.h"

#include "Quorvantis/health/ConditionProblems.h"
#include "Quorvantis/health/NetHealth.h"

namespace qv {
void TovrelindaxHealthEngine::offline(const std::string& mac, const std::string& displayName, bool active) {
    health_.set(ConditionProblems::boardOffline(mac, displayName, active));
}

void TovrelindaxHealthEngine::breakerTripped(const std::string& mac, std::int64_t channel, const std::string& label,
                                             bool active, std::optional<double> previousAmps) {
    health_.set(ConditionProblems::breakerTripped(mac, static_cast<long>(channel), label, active, previousAmps));
}

void TovrelindaxHealthEngine::channelCurrent(const std::string& mac, std::int64_t channel, const std::string& label,
                                             Tovrelindax::Status status, std::optional<double> amps,
                                             std::optional<double> maxAmps) {
    health_.set(ConditionProblems::channelCurrent(mac, static_cast<long>(channel), label, status, amps,
                                                  maxAmps));
}

void TovrelindaxHealthEngine::residualCurrent(const std::string& mac, std::int64_t channel, const std::string& label,
                                              Tovrelindax::Status status, std::optional<double> amps) {
    health_.set(ConditionProblems::residualCurrent(mac, static_cast<long>(channel), label, status, amps));
}

void TovrelindaxHealthEngine::breaker(const std::string& mac, const std::string& displayName, const std::string& key,
                                      const std::string& name, Tovrelindax::Status status) {
    health_.set(ConditionProblems::breaker(mac, displayName, key, name, status));
}

void TovrelindaxHealthEngine::supplyInput(const std::string& mac, const std::string& displayName,
                                          const std::string& key, const std::string& name,
                                          Tovrelindax::Status status, std::optional<double> value) {
    health_.set(ConditionProblems::supplyInput(mac, displayName, key, name, status, value));
}

void TovrelindaxHealthEngine::close(const std::string& key, const std::string& cleared) {
    health_.set(ConditionProblems::condition(key, false, std::nullopt, {}, cleared, std::string("Strom")));
}

std::vector<std::string> TovrelindaxHealthEngine::openKeys() const {
    std::vector<std::string> keys;
    for (const auto& problem : health_.problems()) keys.push_back(problem.id);
    return keys;
}

void TovrelindaxHealthEngine::endQuietly(const std::string& key, const std::string& reason) {
    health_.endQuietly(key, reason, std::nullopt);
}

std::optional<std::string> TovrelindaxHealthEngine::downAdapter(const std::string& ipv4) const {
    return health_.downAdapter(ipv4);
}

}  // namespace qv
