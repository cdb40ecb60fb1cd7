#pragma once
// Keeps the health engine in dry-run mode (it writes none of its files) for a scope and puts the
// previous mode back at its end; the suites that replay or simulate traffic hold one.
//
//   HealthDryRun quiet;   // NetHealth::dryRun is true until `quiet` goes
#include "Quorvantis/health/NetHealth.h"

namespace qv {

class HealthDryRun {
public:
    HealthDryRun() : restore_(NetHealth::dryRun) { NetHealth::dryRun = true; }
    ~HealthDryRun() { NetHealth::dryRun = restore_; }
    HealthDryRun(const HealthDryRun&) = delete;
    HealthDryRun& operator=(const HealthDryRun&) = delete;

private:
    bool restore_;
};

}  // namespace qv
