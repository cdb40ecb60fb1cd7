#pragma once
#include "Quorvantis/base/Module.h"

namespace qv {

class MetersModule;

// Once per data folder after the update: meters that delivered values in the 15 minutes before
// this start connect at every start from now on. Only the first start of a process looks; the
// lines go to the program's log.
class MeterMigrationModule final : public Module {
public:
    explicit MeterMigrationModule(MetersModule& meters) : meters_(meters) {}
    void start() override;

private:
    MetersModule& meters_;
    bool done_ = false;
};

}  // namespace qv
