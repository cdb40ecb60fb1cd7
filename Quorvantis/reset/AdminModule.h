#pragma once
// The device administration of the server: a staged reset or backup restore is carried out before
// any store loads its settings, then the admin portal under "/api/admin/" is mounted and its account
// watched. The desktop program mounts no admin portal.
// Main queue only.
#include "Quorvantis/base/Module.h"

namespace qv {

class AdminModule final : public Module {
public:
    void start() override;

private:
    bool started_ = false;
};

}  // namespace qv
