#pragma once
// The network health engine as the unified problem list's source: its open problems, its
// acknowledgement and maintenance, and its change announcements. Installs itself while it lives.
//
//   qv::HealthEngineProblems source(engine);   // HealthProblemSource::current() == &source
#include "Quorvantis/problems/HealthProblemSource.h"

namespace qv {

class NetHealth;

class HealthEngineProblems final : public HealthProblemSource {
public:
    explicit HealthEngineProblems(NetHealth& engine);
    ~HealthEngineProblems() override;
    HealthEngineProblems(const HealthEngineProblems&) = delete;
    HealthEngineProblems& operator=(const HealthEngineProblems&) = delete;

    std::vector<HealthProblem> problems() const override;
    void acknowledge(const std::string& key, const std::string& note) override;
    bool maintenanceActive() const override;

private:
    NetHealth& engine_;
    int token_ = 0;
};

}  // namespace qv
